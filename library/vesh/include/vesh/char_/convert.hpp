// `char` from a 32-bit integer: every value up to U+10FFFF except the
// surrogates U+D800 to U+DFFF.
//
//   vesh::char_::from_u32(0x41);        // Some(U'A')
//   vesh::char_::from_u32(0xD800);      // None
//   vesh::char_::try_from_u32(0x110000).unwrap_err();   // CharTryFromError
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
using convert::CharTryFromError;
using convert::from_u32;
using convert::try_from_u32;
}  // namespace vesh::char_
