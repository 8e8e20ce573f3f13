// `StrMut`: a mutable view of UTF-8 text, what `from_utf8_mut` gives.
//
//   char buf[] = "Hello";
//   auto t = vesh::str_::from_utf8_mut(vesh::Slice<u8>(...)).unwrap();
//   t.make_ascii_uppercase();     // buf now holds "HELLO"
//   vesh::str s = t;              // views as plain text
//
// Only operations that keep the text valid UTF-8 are offered: changing the
// case of ASCII letters swaps bytes below 0x80 for bytes below 0x80.
#pragma once

#include "vesh/config.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str_/core.hpp"

namespace vesh::str_ {

class StrMut {
 public:
  // The caller guarantees that the bytes are UTF-8.
  static StrMut from_utf8_unchecked_mut(u8* bytes, usize len) { return StrMut(bytes, len); }

  usize len() const { return len_; }
  bool is_empty() const { return len_ == 0; }
  u8* as_mut_ptr() const { return ptr_; }
  str as_str() const { return str::from_utf8_unchecked(ptr_, len_); }
  operator str() const { return as_str(); }

  // 'a' to 'z' become 'A' to 'Z'; every other byte stays.
  void make_ascii_uppercase() const {
    for (usize i = 0; i < len_; ++i)
      if (ptr_[i] >= 'a' && ptr_[i] <= 'z') ptr_[i] = static_cast<u8>(ptr_[i] - 0x20);
  }
  // 'A' to 'Z' become 'a' to 'z'; every other byte stays.
  void make_ascii_lowercase() const {
    for (usize i = 0; i < len_; ++i)
      if (ptr_[i] >= 'A' && ptr_[i] <= 'Z') ptr_[i] = static_cast<u8>(ptr_[i] + 0x20);
  }

 private:
  StrMut(u8* ptr, usize len) : ptr_(ptr), len_(len) {}
  u8* ptr_;
  usize len_;
};

}  // namespace vesh::str_
