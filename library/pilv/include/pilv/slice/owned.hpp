// Owned vectors made from borrowed slices: `to_owned`, `clone_into` and
// `repeat`.
//
//   int xs[] = {1, 2};
//   pilv::Vec<int> v = pilv::slice::to_owned(vesh::Slice<const int>(xs));  // capacity 2
//   pilv::slice::clone_into(vesh::Slice<const int>(xs), v);               // reuses v's block
//   pilv::slice::repeat(vesh::Slice<const int>(xs), 3);                   // 1 2 1 2 1 2
//
// `s` may be part of `target` itself.
//
// `repeat` copies by doubling: the slice once, then the whole buffer after
// itself while the count has halves left, then the missing rest from the
// front, so n repetitions cost O(log n) copies. A count of 0 allocates
// nothing; a length × count that overflows panics "capacity overflow".
#pragma once

#include <cstring>
#include <type_traits>

#include "pilv/raw_vec.hpp"
#include "pilv/vec.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"

namespace pilv::slice {

using vesh::usize;

// Both shared and mutable slices are accepted: `Slice<T>` and
// `Slice<const T>` give a `Vec<T>`.
template <class T>
vec::Vec<std::remove_const_t<T>> to_owned(vesh::Slice<T> s) {
  return vec::Vec<std::remove_const_t<T>>::from(s);
}

// Makes `target` a copy of `s`, reusing its elements and block: it is
// truncated to the length of `s`, its remaining elements are assigned, and
// the rest is appended.
template <class T>
void clone_into(std::type_identity_t<vesh::Slice<const T>> s, vec::Vec<T>& target) {
  const T* own = target.as_ptr();
  if (!s.is_empty() && s.as_ptr() < own + target.len() && own < s.as_ptr() + s.len()) {
    // Truncating would destroy, and assigning overwrite, the very elements
    // being read: copy them out first.
    vec::Vec<T> copy = vec::Vec<T>::from(s);
    clone_into(copy.as_slice(), target);
    return;
  }
  target.truncate(s.len());
  usize n = target.len();
  for (usize i = 0; i < n; ++i) target.as_mut_ptr()[i] = s.as_ptr()[i];
  target.extend_from_slice(vesh::Slice<const T>(s.as_ptr() + n, s.len() - n));
}

template <class E, class T = std::remove_const_t<E>>
  requires std::is_trivially_copyable_v<T>
vec::Vec<T> repeat(vesh::Slice<E> s, usize n) {
  if (n == 0) return vec::Vec<T>();
  usize capacity;
  if (__builtin_mul_overflow(s.len(), n, &capacity)) raw_vec::capacity_overflow();
  vec::Vec<T> buf = vec::Vec<T>::with_capacity(capacity);
  buf.extend_from_slice(vesh::Slice<const T>(s.as_ptr(), s.len()));
  T* p = buf.as_mut_ptr();
  usize len = s.len();
  for (usize m = n >> 1; m > 0; m >>= 1) {
    std::memcpy(static_cast<void*>(p + len), static_cast<const void*>(p), len * sizeof(T));
    len *= 2;
  }
  usize rest = capacity - len;
  if (rest > 0) std::memcpy(static_cast<void*>(p + len), static_cast<const void*>(p), rest * sizeof(T));
  buf.set_len(capacity);
  return buf;
}

}  // namespace pilv::slice
