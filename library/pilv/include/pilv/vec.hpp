// `Vec<T>`: a growable array of T on the heap.
//
//   pilv::Vec<int> v{1, 2, 3};      // capacity 3
//   v.push(4);                      // capacity 6: doubled
//   v.insert(0, 0);                 // 0 1 2 3 4
//   v.remove(1);                    // 1; leaves 0 2 3 4
//   v[7];                           // panics "index out of bounds: the len is 4 but the index is 7"
//   for (int x : v) ...
//   vesh::Slice<const int> s = v;   // a borrowed view
//
// Growth follows `pilv::raw_vec::RawVec`: amortised doubling from a minimum
// of 8 one-byte or 4 larger elements for pushes, inserts and extends; exact
// for `reserve_exact`, `with_capacity`, copies and initializer lists.
// Elements may be move-only or have any constructors and destructors: they
// are moved and destroyed one by one, and copied byte by byte only when
// trivially copyable. An element's destructor may panic; the remaining
// elements are still destroyed and the block is still freed.
#pragma once

#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

#include "pilv/collections/try_reserve_error.hpp"
#include "pilv/raw_vec.hpp"
#include "vesh/config.hpp"
#include "vesh/option.hpp"
#include "vesh/panic/location.hpp"
#include "vesh/panicking.hpp"
#include "vesh/primitives.hpp"
#include "vesh/result.hpp"
#include "vesh/slice.hpp"

namespace pilv::vec {

using vesh::usize;
using vesh::u8;

// "insertion index (is {index}) should be <= len (is {len})".
[[noreturn]] VORN_EXPORT VORN_COLD void insert_index_fail(usize index, usize len, vesh::panic::Location loc);
// "removal index (is {index}) should be < len (is {len})".
[[noreturn]] VORN_EXPORT VORN_COLD void remove_index_fail(usize index, usize len, vesh::panic::Location loc);
// "swap_remove index (is {index}) should be < len (is {len})".
[[noreturn]] VORN_EXPORT VORN_COLD void swap_remove_index_fail(usize index, usize len, vesh::panic::Location loc);

template <class T>
class Vec {
  using Location = vesh::panic::Location;
  using ReserveResult = vesh::Result<void, collections::TryReserveError>;

 public:
  using value_type = T;

  constexpr Vec() noexcept = default;

  // An empty vector with room for exactly `capacity` elements.
  static Vec with_capacity(usize capacity) {
    Vec v;
    v.buf_ = raw_vec::RawVec<T>::with_capacity(capacity);
    return v;
  }

  // Copies of the listed elements, capacity exactly their count.
  Vec(std::initializer_list<T> list) : buf_(raw_vec::RawVec<T>::with_capacity(list.size())) {
    append_copies(list.begin(), list.size());
  }

  // A copy with capacity exactly the source's length.
  Vec(const Vec& other) : buf_(raw_vec::RawVec<T>::with_capacity(other.len_)) {
    append_copies(other.as_ptr(), other.len_);
  }
  Vec(Vec&& other) noexcept : buf_(std::move(other.buf_)), len_(std::exchange(other.len_, 0)) {}
  // Copy assignment is `clone_from`: the target's block is reused.
  Vec& operator=(const Vec& other) {
    clone_from(other);
    return *this;
  }
  Vec& operator=(Vec&& other) {
    if (this != &other) {
      clear();
      buf_ = std::move(other.buf_);
      len_ = std::exchange(other.len_, 0);
    }
    return *this;
  }
  // An element's destructor may panic, and the element type may be
  // incomplete here (a tree whose nodes hold a Vec of nodes), so the
  // destructor cannot ask T whether it throws.
  ~Vec() noexcept(false) { raw_vec::detail::destroy_range(as_mut_ptr(), len_); }

  Vec clone() const { return Vec(*this); }
  // Truncates to the source's length, overwrites the remaining prefix, then
  // appends the rest with amortised growth.
  void clone_from(const Vec& source) {
    if (this == &source) return;
    truncate(source.len_);
    for (usize i = 0; i < len_; ++i) as_mut_ptr()[i] = source.as_ptr()[i];
    extend_from_slice(vesh::Slice<const T>(source.as_ptr() + len_, source.len_ - len_));
  }

  usize len() const { return len_; }
  bool is_empty() const { return len_ == 0; }
  usize capacity() const { return buf_.capacity(); }
  const T* as_ptr() const { return buf_.ptr(); }
  T* as_mut_ptr() { return buf_.ptr(); }

  vesh::Slice<const T> as_slice() const { return vesh::Slice<const T>(as_ptr(), len_); }
  vesh::Slice<T> as_slice() { return vesh::Slice<T>(as_mut_ptr(), len_); }
  vesh::Slice<T> as_mut_slice() { return as_slice(); }
  operator vesh::Slice<const T>() const { return as_slice(); }
  operator vesh::Slice<T>() { return as_slice(); }

  T* begin() { return as_mut_ptr(); }
  T* end() { return as_mut_ptr() + len_; }
  const T* begin() const { return as_ptr(); }
  const T* end() const { return as_ptr() + len_; }

  // Checked: an index at or past the length panics at the caller.
  T& operator[](vesh::slice::Index index) {
    if (VORN_UNLIKELY(index.value >= len_)) vesh::panicking::panic_bounds_check(index.value, len_, index.location);
    return as_mut_ptr()[index.value];
  }
  const T& operator[](vesh::slice::Index index) const {
    if (VORN_UNLIKELY(index.value >= len_)) vesh::panicking::panic_bounds_check(index.value, len_, index.location);
    return as_ptr()[index.value];
  }

  // Capacity, measured from the length.
  void reserve(usize additional) { buf_.reserve(len_, additional); }
  void reserve_exact(usize additional) { buf_.reserve_exact(len_, additional); }
  ReserveResult try_reserve(usize additional) { return buf_.try_reserve(len_, additional); }
  ReserveResult try_reserve_exact(usize additional) { return buf_.try_reserve_exact(len_, additional); }
  // Shrinks the capacity to the length; an empty vector gives up its block.
  void shrink_to_fit() {
    if (capacity() > len_) buf_.shrink_to_fit(len_, len_);
  }
  // Shrinks the capacity to the larger of the length and `min_capacity`;
  // panics "Tried to shrink to a larger capacity" when that is above the
  // capacity.
  void shrink_to(usize min_capacity, Location loc = Location::caller()) {
    buf_.shrink_to_fit(len_ > min_capacity ? len_ : min_capacity, len_, loc);
  }

  VORN_INLINE void push(T value) {
    if (VORN_UNLIKELY(len_ == buf_.capacity())) buf_.reserve_for_push(len_);
    new (as_mut_ptr() + len_) T(std::move(value));
    ++len_;
  }
  // The last element, removed; None when empty.
  vesh::Option<T> pop() {
    if (len_ == 0) return vesh::None;
    T* last = as_mut_ptr() + --len_;
    vesh::Option<T> out(std::move(*last));
    last->~T();
    return out;
  }

  // Puts `element` at `index`, moving the tail up one place.
  void insert(usize index, T element, Location loc = Location::caller()) {
    if (VORN_UNLIKELY(index > len_)) insert_index_fail(index, len_, loc);
    if (len_ == buf_.capacity()) buf_.reserve_for_push(len_);
    T* p = as_mut_ptr() + index;
    raw_vec::detail::relocate(p + 1, p, len_ - index);
    new (p) T(std::move(element));
    ++len_;
  }
  // Takes the element at `index` out, moving the tail down one place.
  T remove(usize index, Location loc = Location::caller()) {
    if (VORN_UNLIKELY(index >= len_)) remove_index_fail(index, len_, loc);
    T* p = as_mut_ptr() + index;
    T out(std::move(*p));
    p->~T();
    raw_vec::detail::relocate(p, p + 1, len_ - index - 1);
    --len_;
    return out;
  }
  // Takes the element at `index` out and puts the last one in its place.
  T swap_remove(usize index, Location loc = Location::caller()) {
    if (VORN_UNLIKELY(index >= len_)) swap_remove_index_fail(index, len_, loc);
    T* p = as_mut_ptr() + index;
    T out(std::move(*p));
    p->~T();
    raw_vec::detail::relocate(p, as_mut_ptr() + len_ - 1, 1);
    --len_;
    return out;
  }

  // Drops the elements from `len` on; nothing when `len` is not below the
  // length.
  void truncate(usize len) {
    if (len >= len_) return;
    // The length goes first, so a panicking destructor leaves no element
    // behind that would be destroyed twice.
    usize old = len_;
    len_ = len;
    raw_vec::detail::destroy_range(as_mut_ptr() + len, old - len);
  }
  void clear() {
    // Nothing to destroy: a plain store, no test of the length.
    if constexpr (std::is_trivially_destructible_v<T>)
      len_ = 0;
    else
      truncate(0);
  }

  // Appends copies of the elements of `slice`, which may be part of this
  // vector itself. With room for them this is one check and one copy; the
  // growth stays out of line.
  VORN_INLINE void extend_from_slice(vesh::Slice<const T> slice) {
    const T* src = slice.as_ptr();
    usize n = slice.len();
    if (VORN_UNLIKELY(buf_.capacity() - len_ < n)) src = grow_for(src, n);
    append_copies(src, n);
  }

  // Sets the length without touching the elements. The caller guarantees
  // that `len` is at most the capacity and that the first `len` elements
  // are live.
  void set_len(usize len) { len_ = len; }

  template <class U>
  friend bool operator==(const Vec& a, const Vec<U>& b) {
    return a.as_slice() == b.as_slice();
  }

 private:
  // Makes room for n more elements copied from `src`, and returns where
  // they are now: `src` moves with the block when it points into it.
  VORN_NOINLINE const T* grow_for(const T* src, usize n) {
    usize base = reinterpret_cast<usize>(as_ptr());
    usize at = reinterpret_cast<usize>(src);
    bool own = at >= base && at < base + len_ * sizeof(T);
    buf_.reserve(len_, n);
    return own ? as_ptr() + (at - base) / sizeof(T) : src;
  }

  // Out of line: the call of memcpy adds nothing to every inlined copy.
  VORN_NOINLINE static void copy_long(u8* dst, const u8* src, usize n) { std::memcpy(dst, src, n); }
  // Text sinks see mostly copies of a few bytes (digits, short pieces):
  // two overlapping moves do them without a call to memcpy. The ranges
  // never overlap each other.
  VORN_INLINE static void copy_bytes(u8* dst, const u8* src, usize n) {
    if (n > 32) {
      copy_long(dst, src, n);
    } else if (n >= 16) {
      u8 head[16], tail[16];
      std::memcpy(head, src, 16);
      std::memcpy(tail, src + n - 16, 16);
      std::memcpy(dst, head, 16);
      std::memcpy(dst + n - 16, tail, 16);
    } else if (n >= 8) {
      vesh::u64 head, tail;
      std::memcpy(&head, src, 8);
      std::memcpy(&tail, src + n - 8, 8);
      std::memcpy(dst, &head, 8);
      std::memcpy(dst + n - 8, &tail, 8);
    } else if (n >= 4) {
      vesh::u32 head, tail;
      std::memcpy(&head, src, 4);
      std::memcpy(&tail, src + n - 4, 4);
      std::memcpy(dst, &head, 4);
      std::memcpy(dst + n - 4, &tail, 4);
    } else if (n > 0) {
      u8 first = src[0], middle = src[n / 2], last = src[n - 1];
      dst[0] = first;
      dst[n / 2] = middle;
      dst[n - 1] = last;
    }
  }

  // Room must be there already; the length follows each copy, so a copy
  // constructor that panics leaves only live elements counted.
  VORN_INLINE void append_copies(const T* src, usize n) {
    T* dst = as_mut_ptr() + len_;
    if constexpr (std::is_trivially_copyable_v<T> && sizeof(T) == 1) {
      copy_bytes(reinterpret_cast<u8*>(dst), reinterpret_cast<const u8*>(src), n);
      len_ += n;
    } else if constexpr (std::is_trivially_copyable_v<T>) {
      if (n != 0) std::memcpy(static_cast<void*>(dst), static_cast<const void*>(src), n * sizeof(T));
      len_ += n;
    } else {
      for (usize i = 0; i < n; ++i) {
        new (dst + i) T(src[i]);
        ++len_;
      }
    }
  }

  raw_vec::RawVec<T> buf_;
  usize len_ = 0;
};

}  // namespace pilv::vec

namespace pilv {
using vec::Vec;
}  // namespace pilv
