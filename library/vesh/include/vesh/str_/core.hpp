// The `str` type alone: borrowed UTF-8, a pointer and a byte length.
//
// Headers below the text module (the panic location, the panic entry points)
// need the type but cannot include the text operations, which panic and
// return options themselves. They include this header; everyone else
// includes "vesh/str.hpp", which adds the definitions of the operations
// declared here:
//
//   #include "vesh/str.hpp"
//   vesh::str s = "héllo";
//   s.len();                  // 6 (bytes)
//   s.slice(0, 3);            // "hé"
//   s.find('l');              // Some(3)
//   for (char32_t c : s.chars()) { ... }
#pragma once

#include <compare>
#include <utility>

#include "vesh/config.hpp"
#include "vesh/primitives.hpp"

namespace vesh::option {
template <class T>
class Option;
}  // namespace vesh::option
namespace vesh::panic {
class Location;
}  // namespace vesh::panic
namespace vesh::slice {
template <class T>
class Slice;
}  // namespace vesh::slice

namespace vesh::str_ {
class Chars;
class CharIndices;
class Bytes;
class EncodeUtf16;
class Lines;
class SplitWhitespace;
}  // namespace vesh::str_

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
  // `vesh::str_::from_utf8` is the checked form.
  static str from_utf8_unchecked(const u8* bytes, usize len) { return str(reinterpret_cast<const char*>(bytes), len); }

  constexpr usize len() const { return len_; }
  constexpr bool is_empty() const { return len_ == 0; }
  const u8* as_ptr() const { return reinterpret_cast<const u8*>(ptr_); }
  constexpr const char* data() const { return ptr_; }
  // The bytes, for range-for.
  const u8* begin() const { return as_ptr(); }
  const u8* end() const { return as_ptr() + len_; }

  // True at 0, at the length, and before every byte that is not a
  // continuation byte (0x80 to 0xBF); false beyond the end.
  constexpr bool is_char_boundary(usize index) const {
    if (index == 0 || index == len_) return true;
    if (index > len_) return false;
    return (static_cast<u8>(ptr_[index]) & 0xC0) != 0x80;
  }

  constexpr bool is_ascii() const {
    for (usize i = 0; i < len_; ++i)
      if (static_cast<u8>(ptr_[i]) >= 0x80) return false;
    return true;
  }
  // Equal when the texts differ at most in the case of ASCII letters.
  constexpr bool eq_ignore_ascii_case(str other) const {
    if (len_ != other.len_) return false;
    for (usize i = 0; i < len_; ++i)
      if (ascii_lower(static_cast<u8>(ptr_[i])) != ascii_lower(static_cast<u8>(other.ptr_[i]))) return false;
    return true;
  }

  // Byte-wise equality.
  friend constexpr bool operator==(str a, str b) {
    if (a.len_ != b.len_) return false;
    for (usize i = 0; i < a.len_; ++i)
      if (a.ptr_[i] != b.ptr_[i]) return false;
    return true;
  }
  // Lexicographic order of the bytes as unsigned values, which is also the
  // order of the code points.
  friend constexpr std::strong_ordering operator<=>(str a, str b) {
    usize n = a.len_ < b.len_ ? a.len_ : b.len_;
    for (usize i = 0; i < n; ++i) {
      u8 x = static_cast<u8>(a.ptr_[i]), y = static_cast<u8>(b.ptr_[i]);
      if (x != y) return x <=> y;
    }
    return a.len_ <=> b.len_;
  }

  // ---- Declared here, defined in "vesh/str.hpp" (vesh/str_/methods.hpp).
  // Functions that panic take the caller's location as their last argument;
  // its default is supplied with the definition.

  ::vesh::slice::Slice<const u8> as_bytes() const;

  // Checked slicing: the bytes from `begin` up to `end`. Panics unless
  // begin <= end <= len() and both lie on character boundaries.
  str slice(usize begin, usize end, panic::Location loc) const;
  str slice_from(usize begin, panic::Location loc) const;
  str slice_to(usize end, panic::Location loc) const;
  // The bytes from `begin` up to and including `last`.
  str slice_inclusive(usize begin, usize last, panic::Location loc) const;
  // The same slice, or None where `slice` would panic.
  option::Option<str> get(usize begin, usize end) const;
  option::Option<str> get_from(usize begin) const;
  option::Option<str> get_to(usize end) const;
  // The text before and from `mid`; panics unless `mid` is a boundary.
  std::pair<str, str> split_at(usize mid, panic::Location loc) const;

  str_::Chars chars() const;
  str_::CharIndices char_indices() const;
  str_::Bytes bytes() const;
  str_::EncodeUtf16 encode_utf16() const;

  str trim() const;
  str trim_start() const;
  str trim_end() const;
  str trim_left() const;
  str trim_right() const;

  // Search; a pattern is a `str` (or string literal) or a character
  // (`char32_t`, or an ASCII `char`).
  template <class P>
  option::Option<usize> find(P pattern) const;
  template <class P>
  option::Option<usize> rfind(P pattern) const;
  template <class P>
  bool contains(P pattern) const;
  template <class P>
  bool starts_with(P pattern) const;
  template <class P>
  bool ends_with(P pattern) const;
  template <class P>
  option::Option<str> strip_prefix(P pattern) const;
  template <class P>
  option::Option<str> strip_suffix(P pattern) const;
  template <class P>
  option::Option<std::pair<str, str>> split_once(P pattern) const;
  template <class P>
  option::Option<std::pair<str, str>> rsplit_once(P pattern) const;
  template <class P>
  auto split(P pattern) const;
  template <class P>
  auto rsplit(P pattern) const;
  template <class P>
  auto splitn(usize n, P pattern) const;
  template <class P>
  auto rsplitn(usize n, P pattern) const;
  template <class P>
  auto matches(P pattern) const;
  template <class P>
  auto match_indices(P pattern) const;
  str_::Lines lines() const;
  str_::SplitWhitespace split_whitespace() const;

  // This text as a T, as vesh::parse<T> (vesh/str_/from_str.hpp).
  template <class T>
  auto parse() const;

 private:
  static constexpr u8 ascii_lower(u8 b) { return b >= 'A' && b <= 'Z' ? static_cast<u8>(b | 0x20) : b; }

  const char* ptr_;
  usize len_;
};

}  // namespace vesh
