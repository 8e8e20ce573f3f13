// Formatting of every integer type: Display (decimal).
//
//   format("{}"_f, -128)   // "-128"
#pragma once

#include <type_traits>

#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/primitives.hpp"

namespace vesh::fmt::num {

// The decimal digit pairs "00" to "99".
VORN_EXPORT extern const char DEC_DIGITS_LUT[200];

// Writes the decimal digits of a magnitude through `pad_integral`.
VORN_EXPORT Result fmt_u64(u64 magnitude, bool is_nonnegative, Formatter& f);
VORN_EXPORT Result fmt_u128(u128 magnitude, bool is_nonnegative, Formatter& f);

// The integer types: the standard ones and the 128-bit ones; not bool and
// not the character types.
template <class T>
concept Integer = (std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
                   !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t> &&
                   !std::is_same_v<T, wchar_t>) ||
                  std::is_same_v<T, u128> || std::is_same_v<T, i128>;

template <class T>
inline constexpr bool is_signed_integer = std::is_same_v<T, i128> || (std::is_integral_v<T> && std::is_signed_v<T>);

// The unsigned type of the same width.
template <class T>
using Unsigned = std::conditional_t<sizeof(T) == 16, u128, std::make_unsigned_t<std::conditional_t<sizeof(T) == 16, int, T>>>;

}  // namespace vesh::fmt::num

namespace vesh::fmt {

template <num::Integer T>
struct Display<T> {
  static Result fmt(T value, Formatter& f) {
    using U = num::Unsigned<T>;
    bool is_nonnegative = true;
    U magnitude = static_cast<U>(value);
    if constexpr (num::is_signed_integer<T>) {
      if (value < 0) {
        is_nonnegative = false;
        // Two's-complement negation in the unsigned type converts the
        // minimum value exactly.
        magnitude = static_cast<U>(U{0} - magnitude);
      }
    }
    if constexpr (sizeof(T) == 16)
      return num::fmt_u128(magnitude, is_nonnegative, f);
    else
      return num::fmt_u64(magnitude, is_nonnegative, f);
  }
};

}  // namespace vesh::fmt
