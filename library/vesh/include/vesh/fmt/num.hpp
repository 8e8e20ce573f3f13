// Formatting of every integer type (8 to 128 bits, signed and unsigned, and
// every C++ spelling of them such as `long` and `unsigned long long`):
// Display, Debug, Binary, Octal, LowerHex, UpperHex, LowerExp and UpperExp.
//
//   format("{}"_f, -128)          // "-128"
//   format("{:#06x}"_f, 255)      // "0x00ff"
//   format("{:x}"_f, i8(-1))      // "ff": radix forms print the bit pattern
//   format("{:.1e}"_f, 1250)      // "1.3e3": half rounds up
//   format("{:x?}"_f, 255)        // "ff": Debug follows debug_lower_hex / debug_upper_hex
//
// Only the digits are made here; sign, prefix, width, fill and alignment come
// from the formatter's padding operations. Decimal and hexadecimal text of
// types up to 64 bits is made inline (vesh/fmt/num/digits.hpp), so that a
// format string compiled into its caller needs no call for it; the other
// forms are thin templates over the exported functions of
// vesh/fmt/num/decimal.hpp and vesh/fmt/num/radix.hpp.
#pragma once

#include <type_traits>

#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/num/digits.hpp"
#include "vesh/fmt/num/decimal.hpp"
#include "vesh/fmt/num/int.hpp"
#include "vesh/fmt/num/radix.hpp"
#include "vesh/fmt/traits.hpp"

namespace vesh::fmt {

template <num::Integer T>
struct Display<T> {
  VORN_INLINE static Result fmt(T value, Formatter& f) {
    auto [is_nonnegative, magnitude] = num::SignMagnitude<T>::of(value);
    if constexpr (sizeof(T) == 16) {
      return num::fmt_u128(magnitude, is_nonnegative, f);
    } else {
      char buf[20];
      char* end = buf + sizeof buf;
      // The narrow types work in 32 bits, which is cheaper than 64.
      using Magnitude = std::conditional_t<sizeof(T) <= 4, u32, u64>;
      char* start = num::digits::decimal(static_cast<Magnitude>(magnitude), end);
      return f.pad_integral(is_nonnegative, str(), str(start, static_cast<usize>(end - start)));
    }
  }
};

template <num::Integer T>
struct Binary<T> {
  static Result fmt(T value, Formatter& f) { return num::Binary::fmt_int(value, f); }
};
template <num::Integer T>
struct Octal<T> {
  static Result fmt(T value, Formatter& f) { return num::Octal::fmt_int(value, f); }
};
template <num::Integer T>
struct LowerHex<T> {
  VORN_INLINE static Result fmt(T value, Formatter& f) { return num::LowerHex::fmt_int(value, f); }
};
template <num::Integer T>
struct UpperHex<T> {
  VORN_INLINE static Result fmt(T value, Formatter& f) { return num::UpperHex::fmt_int(value, f); }
};

template <num::Integer T>
struct LowerExp<T> {
  static Result fmt(T value, Formatter& f) {
    auto [is_nonnegative, magnitude] = num::SignMagnitude<T>::of(value);
    if constexpr (sizeof(T) == 16)
      return num::exp_u128(magnitude, is_nonnegative, false, f);
    else
      return num::exp_u64(magnitude, is_nonnegative, false, f);
  }
};
template <num::Integer T>
struct UpperExp<T> {
  static Result fmt(T value, Formatter& f) {
    auto [is_nonnegative, magnitude] = num::SignMagnitude<T>::of(value);
    if constexpr (sizeof(T) == 16)
      return num::exp_u128(magnitude, is_nonnegative, true, f);
    else
      return num::exp_u64(magnitude, is_nonnegative, true, f);
  }
};

template <num::Integer T>
struct Debug<T> {
  static Result fmt(T value, Formatter& f) {
    if (f.debug_lower_hex()) return num::LowerHex::fmt_int(value, f);
    if (f.debug_upper_hex()) return num::UpperHex::fmt_int(value, f);
    return Display<T>::fmt(value, f);
  }
};

}  // namespace vesh::fmt
