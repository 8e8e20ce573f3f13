// `char` from a 32-bit integer: every value up to U+10FFFF except the
// surrogates U+D800 to U+DFFF.
//
//   vesh::char_::from_u32(0x41);        // Some(U'A')
//   vesh::char_::from_u32(0xD800);      // None
//   vesh::char_::try_from_u32(0x110000).unwrap_err();   // CharTryFromError
//   vesh::parse<char32_t>("ab").unwrap_err();            // ParseCharError: "too many characters in string"
#pragma once

#include "vesh/config.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/result.hpp"
#include "vesh/str_/fmt_decl.hpp"

namespace vesh::char_::convert {

class VORN_EXPORT CharTryFromError {
 public:
  // "converted integer out of range for `char`", padded.
  fmt::Result display(fmt::Formatter& f) const;
  // "CharTryFromError(())".
  fmt::Result debug(fmt::Formatter& f) const;
  static constexpr str description() { return "converted integer out of range for `char`"; }
  friend constexpr bool operator==(CharTryFromError, CharTryFromError) { return true; }
};

enum class CharErrorKind : u8 { EmptyString, TooManyChars };

// Parsing a character accepts a string of exactly one character.
class VORN_EXPORT ParseCharError {
 public:
  constexpr explicit ParseCharError(CharErrorKind kind) : kind_(kind) {}
  constexpr CharErrorKind kind() const { return kind_; }
  // "cannot parse char from empty string" or "too many characters in string", padded.
  fmt::Result display(fmt::Formatter& f) const;
  // "ParseCharError { kind: TooManyChars }".
  fmt::Result debug(fmt::Formatter& f) const;
  constexpr str description() const {
    return kind_ == CharErrorKind::EmptyString ? "cannot parse char from empty string" : "too many characters in string";
  }
  friend constexpr bool operator==(ParseCharError, ParseCharError) = default;

 private:
  CharErrorKind kind_;
};

constexpr bool is_scalar_value(u32 i) { return i <= 0x10FFFF && !(i >= 0xD800 && i <= 0xDFFF); }

constexpr Result<char32_t, CharTryFromError> try_from_u32(u32 i) {
  if (is_scalar_value(i)) return Ok(char32_t(i));
  return Err(CharTryFromError{});
}
constexpr Option<char32_t> from_u32(u32 i) {
  if (is_scalar_value(i)) return char32_t(i);
  return None;
}

}  // namespace vesh::char_::convert

namespace vesh::char_ {
using convert::CharErrorKind;
using convert::CharTryFromError;
using convert::ParseCharError;
using convert::from_u32;
using convert::try_from_u32;
}  // namespace vesh::char_

namespace vesh::fmt {
template <class T>
struct Debug;
// The bare name of the kind: "EmptyString" or "TooManyChars".
template <>
struct Debug<char_::CharErrorKind> {
  VORN_EXPORT static Result fmt(char_::CharErrorKind kind, Formatter& f);
};
}  // namespace vesh::fmt
