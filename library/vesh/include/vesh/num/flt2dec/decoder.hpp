// `decode`: a float as an exact interval of the real line, the input of
// digit generation.
//
//   auto [negative, full] = vesh::num::flt2dec::decoder::decode(0.1);
//   // full.kind == FullDecoded::Kind::Finite
//   // full.decoded: mant, minus, plus, exp, inclusive
//
// A finite non-zero value v is `mant` x 2^`exp`; the values that round to
// v lie between (`mant` - `minus`) x 2^`exp` and (`mant` + `plus`) x 2^`exp`,
// the two ends included when `inclusive` is set (v's mantissa is even, so
// round-half-to-even gives the ends to v).
#pragma once

#include <utility>

#include "vesh/config.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str_/fmt_decl.hpp"

namespace vesh::num::flt2dec::decoder {

struct Decoded {
  u64 mant;
  u64 minus;
  u64 plus;
  i16 exp;
  bool inclusive;

  friend constexpr bool operator==(const Decoded&, const Decoded&) = default;
  // "Decoded { mant: .., minus: .., plus: .., exp: .., inclusive: .. }".
  VORN_EXPORT fmt::Result debug(fmt::Formatter& f) const;
};

struct FullDecoded {
  enum class Kind : u8 { Nan, Infinite, Zero, Finite };
  Kind kind;
  // Meaningful only for Finite.
  Decoded decoded;

  static constexpr FullDecoded nan() { return {Kind::Nan, {}}; }
  static constexpr FullDecoded infinite() { return {Kind::Infinite, {}}; }
  static constexpr FullDecoded zero() { return {Kind::Zero, {}}; }
  static constexpr FullDecoded finite(Decoded d) { return {Kind::Finite, d}; }

  friend constexpr bool operator==(const FullDecoded& a, const FullDecoded& b) {
    return a.kind == b.kind && (a.kind != Kind::Finite || a.decoded == b.decoded);
  }
  // "Nan", "Infinite", "Zero" or "Finite(Decoded { .. })".
  VORN_EXPORT fmt::Result debug(fmt::Formatter& f) const;
};

namespace detail {
// The bit layout of a binary float type.
template <class T>
struct Layout;
template <>
struct Layout<f64> {
  using Bits = u64;
  static constexpr int FRACTION_BITS = 52;
  static constexpr int EXPONENT_BITS = 11;
  static constexpr int BIAS_PLUS_FRACTION = 1075;  // 1023 + 52
};
template <>
struct Layout<f32> {
  using Bits = u32;
  static constexpr int FRACTION_BITS = 23;
  static constexpr int EXPONENT_BITS = 8;
  static constexpr int BIAS_PLUS_FRACTION = 150;  // 127 + 23
};
}  // namespace detail

// The sign and the decoded form of `v` (an f32 or f64).
template <class T>
VORN_INLINE constexpr std::pair<bool, FullDecoded> decode(T v) {
  using L = detail::Layout<T>;
  using Bits = typename L::Bits;
  Bits bits = __builtin_bit_cast(Bits, v);
  bool negative = (bits >> (L::FRACTION_BITS + L::EXPONENT_BITS)) != 0;
  u64 fraction = static_cast<u64>(bits & ((Bits{1} << L::FRACTION_BITS) - 1));
  u32 biased = static_cast<u32>((bits >> L::FRACTION_BITS) & ((Bits{1} << L::EXPONENT_BITS) - 1));
  constexpr u32 ALL_ONES = (1u << L::EXPONENT_BITS) - 1;
  constexpr u64 HIDDEN = u64{1} << L::FRACTION_BITS;
  if (biased == ALL_ONES) return {negative, fraction == 0 ? FullDecoded::infinite() : FullDecoded::nan()};
  if (biased == 0) {
    if (fraction == 0) return {negative, FullDecoded::zero()};
    // Subnormal: neighbours are equally far on both sides.
    u64 mant = fraction << 1;
    return {negative, FullDecoded::finite({mant, 1, 1, static_cast<i16>(-L::BIAS_PLUS_FRACTION), (fraction & 1) == 0})};
  }
  u64 mant = HIDDEN + fraction;
  bool even = (mant & 1) == 0;
  int e = static_cast<int>(biased);
  if (fraction == 0) {
    // A power of two: the neighbour below is half as far as the one above.
    // (For the smallest normal value it is as far, and the narrower
    // interval only costs a digit there, never correctness.)
    return {negative, FullDecoded::finite({mant << 2, 1, 2, static_cast<i16>(e - L::BIAS_PLUS_FRACTION - 2), even})};
  }
  return {negative, FullDecoded::finite({mant << 1, 1, 1, static_cast<i16>(e - L::BIAS_PLUS_FRACTION - 1), even})};
}

}  // namespace vesh::num::flt2dec::decoder
