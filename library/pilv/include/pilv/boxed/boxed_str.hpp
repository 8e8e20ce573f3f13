// `Box<vesh::str>`: owned text of fixed length in a block of exactly its
// size, the boxed form of a `String`.
//
//   pilv::Box<vesh::str> b = pilv::String("hi").into_boxed_str();   // no copy
//   vesh::str view = b;                                              // "hi"
//   pilv::String s = std::move(b).into_string();                    // capacity 2, no copy
//
// A borrowed `str` inside a box would be a view of text owned elsewhere, so
// `Box<str>` means owned text, as `Box<T[]>` means owned elements. A
// moved-from box is empty.
#pragma once

#include <utility>

#include "pilv/alloc/global.hpp"
#include "pilv/boxed.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/impls.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"
#include "vesh/str.hpp"

namespace pilv::string {
class String;
}  // namespace pilv::string

namespace pilv::boxed {

template <>
class Box<vesh::str> {
 public:
  Box() noexcept : ptr_(dangling()), len_(0) {}
  Box(Box&& other) noexcept : ptr_(std::exchange(other.ptr_, dangling())), len_(std::exchange(other.len_, 0)) {}
  Box& operator=(Box&& other) noexcept {
    if (this != &other) {
      release();
      ptr_ = std::exchange(other.ptr_, dangling());
      len_ = std::exchange(other.len_, 0);
    }
    return *this;
  }
  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;
  ~Box() { release(); }

  // Takes over `len` bytes of UTF-8 in a block of exactly `len` bytes.
  static Box from_raw_parts(vesh::u8* ptr, vesh::usize len) {
    Box b;
    if (len != 0) {
      b.ptr_ = ptr;
      b.len_ = len;
    }
    return b;
  }

  // A String over the same block, capacity = length.
  string::String into_string() &&;
  Box clone() const;

  vesh::usize len() const { return len_; }
  bool is_empty() const { return len_ == 0; }
  // Borrowed views; deleted on a temporary box, whose text goes with it.
  vesh::str as_str() const& { return vesh::str::from_utf8_unchecked(ptr_, len_); }
  operator vesh::str() const& { return as_str(); }
  vesh::Slice<const vesh::u8> as_bytes() const& { return vesh::Slice<const vesh::u8>(ptr_, len_); }
  vesh::str as_str() const&& = delete;
  operator vesh::str() const&& = delete;
  vesh::Slice<const vesh::u8> as_bytes() const&& = delete;

  vesh::fmt::Result display(vesh::fmt::Formatter& f) const { return f.pad(as_str()); }
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return vesh::fmt::debug_str(as_str(), f); }
  friend bool operator==(const Box& a, vesh::str b) { return a.as_str() == b; }

 private:
  static vesh::u8* dangling() { return reinterpret_cast<vesh::u8*>(1); }
  void release() {
    vesh::usize n = std::exchange(len_, 0);
    vesh::u8* p = std::exchange(ptr_, dangling());
    if (n != 0) alloc::dealloc(p, alloc::Layout::from_size_align_unchecked(n, 1));
  }

  vesh::u8* ptr_;
  vesh::usize len_;
};

}  // namespace pilv::boxed

// The definitions of the conversions back to a String live with String.
#include "pilv/string.hpp"
