// `Box<T[]>`: a fixed-length run of elements owned on the heap, as
// `std::unique_ptr<T[]>` but knowing its length.
//
//   pilv::Vec<int> v{1, 2, 3};
//   v.reserve(10);
//   pilv::Box<int[]> b = std::move(v).into_boxed_slice();  // block shrunk to 3 elements
//   b[1] = 20;
//   vesh::Slice<const int> s = b;
//   pilv::Vec<int> back = std::move(b).into_vec();          // capacity 3, no copy
//
// The block holds exactly `len()` elements (none and no memory when empty),
// so it is freed with the size the vector had after shrinking. A moved-from
// box is empty.
#pragma once

#include <compare>
#include <type_traits>
#include <utility>

#include "pilv/alloc/global.hpp"
#include "pilv/boxed.hpp"
#include "pilv/raw_vec.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/impls.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/panic/location.hpp"
#include "vesh/panicking.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"

namespace pilv::vec {
template <class T>
class Vec;
}  // namespace pilv::vec

namespace pilv::boxed {

template <class T>
class Box<T[]> {
 public:
  using value_type = T;

  // An empty slice: no memory.
  Box() noexcept : ptr_(dangling()), len_(0) {}
  Box(Box&& other) noexcept : ptr_(std::exchange(other.ptr_, dangling())), len_(std::exchange(other.len_, 0)) {}
  // `other` may be one of the elements this box lets go of, so it is
  // emptied before they die.
  Box& operator=(Box&& other) noexcept {
    if (this != &other) {
      Box old;
      old.ptr_ = std::exchange(ptr_, std::exchange(other.ptr_, dangling()));
      old.len_ = std::exchange(len_, std::exchange(other.len_, 0));
    }
    return *this;
  }
  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;
  // Never throws, as Vec's: a panic escaping an element's destructor ends
  // the process.
  ~Box() { release(); }

  // Takes over `len` live elements in a block of exactly `len` elements from
  // the global allocator (any pointer when `len` is 0).
  static Box from_raw_parts(T* ptr, vesh::usize len) {
    Box b;
    if (len != 0) {
      b.ptr_ = ptr;
      b.len_ = len;
    }
    return b;
  }
  // Gives up the elements and the block; `len()` beforehand tells how many.
  static T* into_raw(Box b) {
    b.len_ = 0;
    return std::exchange(b.ptr_, dangling());
  }

  // A vector over the same block, capacity = length.
  vec::Vec<T> into_vec() &&;
  Box clone() const;

  vesh::usize len() const { return len_; }
  bool is_empty() const { return len_ == 0; }
  T* as_ptr() const { return ptr_; }
  // Borrowed views; deleted on a temporary box, whose elements go with it.
  vesh::Slice<T> as_slice() const& { return vesh::Slice<T>(ptr_, len_); }
  operator vesh::Slice<T>() const& { return as_slice(); }
  operator vesh::Slice<const T>() const& { return vesh::Slice<const T>(ptr_, len_); }
  vesh::Slice<T> as_slice() const&& = delete;
  operator vesh::Slice<T>() const&& = delete;
  operator vesh::Slice<const T>() const&& = delete;
  T* begin() const { return ptr_; }
  T* end() const { return ptr_ + len_; }
  T& operator[](vesh::slice::Index index) const {
    if (VORN_UNLIKELY(index.value >= len_)) vesh::panicking::panic_bounds_check(index.value, len_, index.location);
    return ptr_[index.value];
  }

  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const
    requires vesh::fmt::Implements<vesh::fmt::Debug, T>
  {
    return f.debug_list().entries(as_slice()).finish();
  }
  friend bool operator==(const Box& a, const Box& b) { return a.as_slice() == b.as_slice(); }

 private:
  static T* dangling() { return reinterpret_cast<T*>(alignof(T)); }
  void release() {
    vesh::usize n = std::exchange(len_, 0);
    T* p = std::exchange(ptr_, dangling());
    if (n == 0) return;
    struct Free {
      T* p;
      vesh::usize n;
      ~Free() {
        alloc::dealloc(reinterpret_cast<vesh::u8*>(p),
                       alloc::Layout::from_size_align_unchecked(n * sizeof(T), alignof(T)));
      }
    } guard{p, n};
    raw_vec::detail::destroy_range(p, n);
  }

  T* ptr_;
  vesh::usize len_;
};

}  // namespace pilv::boxed

// The definitions of the conversions back to a vector live with Vec.
#include "pilv/vec.hpp"
