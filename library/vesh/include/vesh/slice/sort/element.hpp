// How the sorts move elements: the bytes of an element whose type may be
// relocated bitwise (vesh/mem/relocate.hpp: trivially copyable types and the
// library's own containers and strings), the move operations otherwise.
//
//   vesh::slice::sort::Held<T> out(v);    // v[0] taken out of the slice
//   vesh::slice::sort::move_into(v, v + 1); // v[1] moves into the free slot
//   out.put(v + 1);                        // and v[0] into the one left behind
//
// A slot whose element has moved away holds nothing that counts: a
// moved-from object for move operations, stale bytes for bitwise moves,
// which are never destroyed. Every element moved into a slot comes from
// exactly one other, so at every step each element is in one place. A
// bitwise move is one fixed-length copy where a move of a string is a call
// that tests where the text lives, which is most of what a sort of strings
// spends outside its comparisons.
#pragma once

#include <new>
#include <type_traits>
#include <utility>

#include "vesh/config.hpp"
#include "vesh/mem/relocate.hpp"
#include "vesh/primitives.hpp"

namespace vesh::slice::sort {

template <class T>
inline constexpr bool moves_bitwise = mem::is_trivially_relocatable<T>;

// Moves the element in `src` into `dst`, whose element has moved away.
template <class T>
VORN_INLINE void move_into(T* dst, T* src) {
  if constexpr (moves_bitwise<T>) {
    __builtin_memcpy(static_cast<void*>(dst), static_cast<const void*>(src), sizeof(T));
  } else {
    *dst = std::move(*src);
  }
}

// An element taken out of the slice: its bytes, or an object moved out.
template <class T, bool = moves_bitwise<T>>
class Held {
 public:
  explicit Held(T* from) { __builtin_memcpy(static_cast<void*>(bytes_), static_cast<const void*>(from), sizeof(T)); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  const T& get() const { return *std::launder(reinterpret_cast<const T*>(bytes_)); }
  void put(T* to) { __builtin_memcpy(static_cast<void*>(to), static_cast<const void*>(bytes_), sizeof(T)); }

 private:
  alignas(T) unsigned char bytes_[sizeof(T)];
};

template <class T>
class Held<T, false> {
 public:
  explicit Held(T* from) : value_(std::move(*from)) {}
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  const T& get() const { return value_; }
  void put(T* to) { *to = std::move(value_); }

 private:
  T value_;
};

// Exchanges two elements; an element is never swapped with itself, which
// would move-assign it to itself.
template <class T>
VORN_INLINE void swap_elements(T& a, T& b) {
  if (&a == &b) return;
  if constexpr (moves_bitwise<T>) {
    alignas(T) unsigned char tmp[sizeof(T)];
    __builtin_memcpy(static_cast<void*>(tmp), static_cast<const void*>(&a), sizeof(T));
    __builtin_memcpy(static_cast<void*>(&a), static_cast<const void*>(&b), sizeof(T));
    __builtin_memcpy(static_cast<void*>(&b), static_cast<const void*>(tmp), sizeof(T));
  } else {
    using std::swap;
    swap(a, b);
  }
}

template <class T>
void reverse(T* v, usize len) {
  for (usize i = 0, j = len; i + 1 < j; ++i, --j) swap_elements(v[i], v[j - 1]);
}

// Moves v[0] behind v[1..len] (`to_back`) or v[len - 1] in front of
// v[0..len - 1].
template <class T>
void rotate_one(T* v, usize len, bool to_back) {
  if constexpr (moves_bitwise<T>) {
    // Raw bytes: such a type need not be default-constructible.
    alignas(T) unsigned char tmp[sizeof(T)];
    if (to_back) {
      __builtin_memcpy(static_cast<void*>(tmp), static_cast<const void*>(v), sizeof(T));
      __builtin_memmove(static_cast<void*>(v), static_cast<const void*>(v + 1), (len - 1) * sizeof(T));
      __builtin_memcpy(static_cast<void*>(v + len - 1), static_cast<const void*>(tmp), sizeof(T));
    } else {
      __builtin_memcpy(static_cast<void*>(tmp), static_cast<const void*>(v + len - 1), sizeof(T));
      __builtin_memmove(static_cast<void*>(v + 1), static_cast<const void*>(v), (len - 1) * sizeof(T));
      __builtin_memcpy(static_cast<void*>(v), static_cast<const void*>(tmp), sizeof(T));
    }
  } else if (to_back) {
    T tmp(std::move(v[0]));
    for (usize i = 1; i < len; ++i) v[i - 1] = std::move(v[i]);
    v[len - 1] = std::move(tmp);
  } else {
    T tmp(std::move(v[len - 1]));
    for (usize i = len - 1; i > 0; --i) v[i] = std::move(v[i - 1]);
    v[0] = std::move(tmp);
  }
}

}  // namespace vesh::slice::sort
