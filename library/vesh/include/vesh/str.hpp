// `str`: borrowed UTF-8 text, a pointer and a byte length.
//
// A `str` never owns its bytes and is always valid UTF-8. String literals
// convert implicitly:
//
//   vesh::str s = "héllo";
//   s.len();        // 6 (bytes)
//
// The text operations (search, splitting, character iteration, checked
// slicing) live in the `vesh::str_` module; the type itself stays small so
// that every header can use it.
#pragma once

#include "vesh/config.hpp"
#include "vesh/primitives.hpp"

namespace vesh {

class str {
 public:
  constexpr str() : ptr_(""), len_(0) {}
  // From a NUL-terminated C string (a string literal as a rule); the
  // terminator is not part of the text. The caller guarantees UTF-8.
  constexpr str(const char* text) : ptr_(text), len_(__builtin_strlen(text)) {}
  // From bytes the caller guarantees to be UTF-8.
  constexpr str(const char* text, usize len) : ptr_(text), len_(len) {}

  // Views bytes as text without checking; the caller guarantees UTF-8.
  static str from_utf8_unchecked(const u8* bytes, usize len) { return str(reinterpret_cast<const char*>(bytes), len); }

  constexpr usize len() const { return len_; }
  constexpr bool is_empty() const { return len_ == 0; }
  const u8* as_ptr() const { return reinterpret_cast<const u8*>(ptr_); }
  constexpr const char* data() const { return ptr_; }
  // The bytes, for range-for.
  const u8* begin() const { return as_ptr(); }
  const u8* end() const { return as_ptr() + len_; }

  // Byte-wise equality.
  friend constexpr bool operator==(str a, str b) {
    if (a.len_ != b.len_) return false;
    for (usize i = 0; i < a.len_; ++i)
      if (a.ptr_[i] != b.ptr_[i]) return false;
    return true;
  }

 private:
  const char* ptr_;
  usize len_;
};

}  // namespace vesh
