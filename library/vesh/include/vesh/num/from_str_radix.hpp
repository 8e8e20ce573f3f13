// Integer parsing in any radix from 2 to 36, for every integer type.
//
//   vesh::num::from_str_radix<vesh::i8>("-128", 10);     // Ok(-128)
//   vesh::num::from_str_radix<vesh::u32>("fF", 16);      // Ok(255)
//   vesh::num::from_str_radix<vesh::u64>("z", 36);       // Ok(35)
//   vesh::num::from_str_radix<vesh::u8>("-0", 10);       // Err: InvalidDigit (no sign for unsigned)
//   vesh::num::from_str_radix<vesh::i8>("128", 10);      // Err: Overflow
//   vesh::num::from_str_radix<int>("1", 37);             // panics: the radix must be 2 to 36
//
// A leading '+' is allowed, and '-' for signed types; then only digits of
// the radix ('0'-'9', then 'a'-'z' or 'A'-'Z'): no whitespace, no prefix, no
// separators. The most negative value parses exactly. The error is the one
// of the first byte that goes wrong. `vesh::parse<T>(s)`
// (vesh/str_/from_str.hpp) is radix 10.
#pragma once

#include <type_traits>

#include "vesh/config.hpp"
#include "vesh/fmt/num/int.hpp"
#include "vesh/num/error.hpp"
#include "vesh/panic/location.hpp"
#include "vesh/primitives.hpp"
#include "vesh/result.hpp"
#include "vesh/str_/core.hpp"

namespace vesh::num {

using fmt::num::Integer;

namespace detail {

// "from_str_radix_int: must lie in the range `[2, 36]` - found {radix}".
[[noreturn]] VORN_EXPORT VORN_COLD void from_str_radix_panic(u32 radix, panic::Location loc);

// The value of digit byte c in `radix`, or a value of at least radix.
VORN_INLINE u32 digit_value(u8 c, u32 radix) {
  u32 d = static_cast<u32>(c) - '0';
  if (radix <= 10 || d < 10) return d;
  // 'A'-'Z' and 'a'-'z' are 10 to 35; folding the case maps both together.
  u32 letter = (static_cast<u32>(c) | 0x20) - 'a';
  return letter < 26 ? letter + 10 : 36;
}

template <class T>
VORN_INLINE Result<T, ParseIntError> parse_digits(const u8* p, usize n, u32 radix, bool negative) {
  constexpr bool SIGNED = fmt::num::is_signed_integer<T>;
  T result = 0;
  T r = static_cast<T>(radix);
  // So few digits cannot overflow T: no test per digit.
  if (radix <= 16 && n <= sizeof(T) * 2 - (SIGNED ? 1 : 0)) {
    for (usize i = 0; i < n; ++i) {
      u32 d = digit_value(p[i], radix);
      if (d >= radix) return Err(ParseIntError(IntErrorKind::InvalidDigit));
      if (negative)
        result = static_cast<T>(result * r - static_cast<T>(d));
      else
        result = static_cast<T>(result * r + static_cast<T>(d));
    }
    return Ok(result);
  }
  for (usize i = 0; i < n; ++i) {
    u32 d = digit_value(p[i], radix);
    if (d >= radix) return Err(ParseIntError(IntErrorKind::InvalidDigit));
    if (negative) {
      if (__builtin_mul_overflow(result, r, &result) || __builtin_sub_overflow(result, static_cast<T>(d), &result))
        return Err(ParseIntError(IntErrorKind::Underflow));
    } else {
      if (__builtin_mul_overflow(result, r, &result) || __builtin_add_overflow(result, static_cast<T>(d), &result))
        return Err(ParseIntError(IntErrorKind::Overflow));
    }
  }
  return Ok(result);
}

}  // namespace detail

template <Integer T>
VORN_INLINE Result<T, ParseIntError> from_str_radix(str src, u32 radix,
                                                    panic::Location loc = panic::Location::caller()) {
  if (VORN_UNLIKELY(radix < 2 || radix > 36)) detail::from_str_radix_panic(radix, loc);
  const u8* p = src.as_ptr();
  usize n = src.len();
  if (n == 0) return Err(ParseIntError(IntErrorKind::Empty));
  bool negative = false;
  if (p[0] == '+') {
    ++p;
    --n;
  } else if (fmt::num::is_signed_integer<T> && p[0] == '-') {
    negative = true;
    ++p;
    --n;
  }
  if (n == 0) return Err(ParseIntError(IntErrorKind::Empty));
  return detail::parse_digits<T>(p, n, radix, negative);
}

}  // namespace vesh::num
