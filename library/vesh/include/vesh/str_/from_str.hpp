// Text to values: `vesh::parse<T>(s)` and `s.parse<T>()`, through the
// `FromStr<T>` interface.
//
//   vesh::parse<int>("-42");                  // Ok(-42)
//   vesh::str("0.1").parse<vesh::f64>();      // Ok(0.1)
//   vesh::parse<bool>("true");                // Ok(true)
//   vesh::parse<char32_t>("é");               // Ok(U'é')
//   vesh::parse<vesh::u8>("256");             // Err(ParseIntError { kind: Overflow })
//
// Integers are radix 10 (vesh::num::from_str_radix for others); floats
// accept what vesh/num/dec2flt.hpp describes; `bool` exactly "true" or
// "false"; `char32_t` exactly one character. A type of one's own takes part
// with a static member `from_str(str)` returning a Result, or by
// specialising `vesh::str_::FromStr`.
#pragma once

#include "vesh/char_/convert.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/num/int.hpp"
#include "vesh/num/dec2flt.hpp"
#include "vesh/num/error.hpp"
#include "vesh/num/from_str_radix.hpp"
#include "vesh/num/nonzero.hpp"
#include "vesh/primitives.hpp"
#include "vesh/result.hpp"
#include "vesh/str_/core.hpp"
#include "vesh/str_/error.hpp"

namespace vesh::str_ {

template <class T>
struct FromStr {
  static auto from_str(str s)
    requires requires { T::from_str(s); }
  {
    return T::from_str(s);
  }
};

template <fmt::num::Integer T>
struct FromStr<T> {
  static Result<T, num::ParseIntError> from_str(str s) { return num::from_str_radix<T>(s, 10); }
};
template <>
struct FromStr<f32> {
  static Result<f32, num::dec2flt::ParseFloatError> from_str(str s) { return num::dec2flt::from_str_f32(s); }
};
template <>
struct FromStr<f64> {
  static Result<f64, num::dec2flt::ParseFloatError> from_str(str s) { return num::dec2flt::from_str_f64(s); }
};
template <>
struct FromStr<bool> {
  static Result<bool, ParseBoolError> from_str(str s) {
    if (s == "true") return Ok(true);
    if (s == "false") return Ok(false);
    return Err(ParseBoolError{});
  }
};
template <>
struct FromStr<char32_t> {
  static Result<char32_t, char_::ParseCharError> from_str(str s) {
    if (s.is_empty()) return Err(char_::ParseCharError(char_::CharErrorKind::EmptyString));
    // The text is UTF-8, so one character is its lead byte and the
    // continuation bytes after it.
    const u8* p = s.as_ptr();
    usize n = p[0] < 0x80 ? 1 : p[0] < 0xE0 ? 2 : p[0] < 0xF0 ? 3 : 4;
    if (s.len() != n) return Err(char_::ParseCharError(char_::CharErrorKind::TooManyChars));
    u32 c = n == 1 ? p[0] : p[0] & (0x7F >> n);
    for (usize i = 1; i < n; ++i) c = (c << 6) | (p[i] & 0x3F);
    return Ok(char32_t(c));
  }
};

}  // namespace vesh::str_

namespace vesh {

// `s` as a T: a Result whose error is T's parse error.
template <class T>
auto parse(str s) -> decltype(str_::FromStr<T>::from_str(s)) {
  return str_::FromStr<T>::from_str(s);
}

template <class T>
auto str::parse() const {
  return vesh::parse<T>(*this);
}

}  // namespace vesh
