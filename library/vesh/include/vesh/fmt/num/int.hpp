// The integer types as number formatting sees them: the `Integer` concept,
// `Unsigned<T>` (the unsigned type of the same width) and `Int<T>`, the small
// interface through which the digit loops handle every width alike.
//
//   static_assert(vesh::fmt::num::Integer<long>);
//   vesh::fmt::num::Unsigned<vesh::i8> bits = 0xFF;       // u8
//   vesh::fmt::num::Int<vesh::u32>::rem(1234, 10);        // 4
//
// `char`, `bool` and the character types are not integers here: they format
// as text.
#pragma once

#include <type_traits>

#include "vesh/config.hpp"
#include "vesh/primitives.hpp"

namespace vesh::fmt::num {

// The standard integer types and the 128-bit ones. Without GNU extensions
// the standard traits do not count the 128-bit types as integral, so they
// are named on their own.
template <class T>
concept Integer = (std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
                   !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t> &&
                   !std::is_same_v<T, wchar_t>) ||
                  std::is_same_v<T, u128> || std::is_same_v<T, i128>;

template <class T>
inline constexpr bool is_signed_integer = std::is_same_v<T, i128> || (std::is_integral_v<T> && std::is_signed_v<T>);

// The unsigned type of the same width. C++ has several 64-bit types (`long`,
// `long long`); all of them map to the one u64.
template <class T>
using Unsigned =
    std::conditional_t<sizeof(T) == 16, u128,
                       std::conditional_t<sizeof(T) == 8, u64,
                                          std::conditional_t<sizeof(T) == 4, u32,
                                                             std::conditional_t<sizeof(T) == 2, u16, u8>>>>;

template <class T>
struct Int;

// Plain conversions (truncating or widening as C++ does) and the type's own
// division and remainder.
template <Integer T>
struct Int<T> {
  static constexpr T zero() { return T(0); }
  static constexpr T from_u8(u8 v) { return static_cast<T>(v); }
  static constexpr u8 to_u8(T v) { return static_cast<u8>(v); }
  static constexpr u16 to_u16(T v) { return static_cast<u16>(v); }
  static constexpr u32 to_u32(T v) { return static_cast<u32>(v); }
  static constexpr u64 to_u64(T v) { return static_cast<u64>(v); }
  static constexpr u128 to_u128(T v) { return static_cast<u128>(v); }
  static constexpr T div(T a, T b) { return static_cast<T>(a / b); }
  static constexpr T rem(T a, T b) { return static_cast<T>(a % b); }
};

// The sign of `value` and its magnitude in the unsigned type of the same
// width. Negation happens in that unsigned type, so the minimum value
// converts exactly: -128 as i8 has magnitude 128.
template <Integer T>
struct SignMagnitude {
  bool is_nonnegative;
  Unsigned<T> magnitude;

  VORN_INLINE static constexpr SignMagnitude of(T value) {
    using U = Unsigned<T>;
    U bits = static_cast<U>(value);
    if constexpr (is_signed_integer<T>) {
      if (value < 0) return {false, static_cast<U>(U{0} - bits)};
    }
    return {true, bits};
  }
};

}  // namespace vesh::fmt::num
