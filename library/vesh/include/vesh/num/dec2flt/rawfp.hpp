// The bit-level view of f32 and f64 that float parsing works with:
// `RawFloat<T>` (classify, integer_decode, unpack, from_int,
// short_fast_pow10, to_bits, from_bits), `Unpacked` and `big_to_fp`.
//
//   using R = vesh::num::dec2flt::rawfp::RawFloat<vesh::f64>;
//   R::classify(5e-324);             // FpCategory::Subnormal
//   R::integer_decode(1.0);          // {2^52, -52, 1}
//   R::short_fast_pow10(22);         // 1e22, exactly
#pragma once

#include <tuple>

#include "vesh/config.hpp"
#include "vesh/num/dec2flt/num.hpp"
#include "vesh/num/diy_float.hpp"
#include "vesh/panicking.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str_/fmt_decl.hpp"

namespace vesh::num::dec2flt::rawfp {

using diy_float::Fp;

// A finite float as sig x 2^k.
struct Unpacked {
  u64 sig;
  i16 k;
  constexpr Unpacked(u64 sig_, i16 k_) : sig(sig_), k(k_) {}
  friend constexpr bool operator==(const Unpacked&, const Unpacked&) = default;
  // "Unpacked { sig: .., k: .. }".
  VORN_EXPORT fmt::Result debug(fmt::Formatter& f) const;
};

enum class FpCategory : u8 { Nan, Infinite, Zero, Subnormal, Normal };

template <class T>
struct RawFloat;

namespace detail {
template <class T, class B, int SIG, int EXP, usize NPOW>
struct RawFloatOf {
  using Bits = B;
  // Significand bits including the hidden one, and exponent bits.
  static constexpr int SIG_BITS = SIG;
  static constexpr int EXP_BITS = EXP;
  static constexpr int BIAS = (1 << (EXP - 1)) - 1;
  static constexpr B FRACTION_MASK = (B{1} << (SIG - 1)) - 1;
  static constexpr B EXP_MASK = ((B{1} << EXP) - 1) << (SIG - 1);
  // The largest e for which 10^e is exact.
  static constexpr usize MAX_EXACT_POW10 = NPOW - 1;

  static constexpr B to_bits(T v) { return __builtin_bit_cast(B, v); }
  static constexpr T from_bits(B b) { return __builtin_bit_cast(T, b); }

  static constexpr FpCategory classify(T v) {
    B bits = to_bits(v);
    B fraction = bits & FRACTION_MASK;
    B exp = bits & EXP_MASK;
    if (exp == EXP_MASK) return fraction == 0 ? FpCategory::Infinite : FpCategory::Nan;
    if (exp == 0) return fraction == 0 ? FpCategory::Zero : FpCategory::Subnormal;
    return FpCategory::Normal;
  }

  // (mantissa, exponent, sign) with v = sign x mantissa x 2^exponent.
  static constexpr std::tuple<u64, i16, i8> integer_decode(T v) {
    B bits = to_bits(v);
    i8 sign = (bits >> (SIG + EXP - 1)) == 0 ? 1 : -1;
    i16 exponent = static_cast<i16>((bits & EXP_MASK) >> (SIG - 1));
    u64 fraction = static_cast<u64>(bits & FRACTION_MASK);
    u64 mantissa = exponent == 0 ? fraction << 1 : fraction | (u64{1} << (SIG - 1));
    return {mantissa, static_cast<i16>(exponent - BIAS - (SIG - 1)), sign};
  }

  static constexpr Unpacked unpack(T v) {
    auto [mantissa, exponent, sign] = integer_decode(v);
    (void)sign;
    return Unpacked(mantissa, exponent);
  }

  // Rounds to nearest, ties to even, as the conversion of C++ does.
  static constexpr T from_int(u64 x) { return static_cast<T>(x); }
};
}  // namespace detail

template <>
struct RawFloat<f64> : detail::RawFloatOf<f64, u64, 53, 11, 23> {
  static constexpr f64 POW10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  // 10^e exactly, e up to 22.
  static f64 short_fast_pow10(usize e, panic::Location loc = panic::Location::caller()) {
    if (VORN_UNLIKELY(e > MAX_EXACT_POW10)) panicking::panic_bounds_check(e, MAX_EXACT_POW10 + 1, loc);
    return POW10[e];
  }
};

template <>
struct RawFloat<f32> : detail::RawFloatOf<f32, u32, 24, 8, 11> {
  static constexpr f32 POW10[11] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  // 10^e exactly, e up to 10.
  static f32 short_fast_pow10(usize e, panic::Location loc = panic::Location::caller()) {
    if (VORN_UNLIKELY(e > MAX_EXACT_POW10)) panicking::panic_bounds_check(e, MAX_EXACT_POW10 + 1, loc);
    return POW10[e];
  }
};

// The nearest 64-bit Fp to a non-zero big integer, ties to even.
template <class Big>
Fp big_to_fp(const Big& f, panic::Location loc = panic::Location::caller()) {
  usize end = f.bit_length();
  if (VORN_UNLIKELY(end == 0)) panicking::panic("big_to_fp: unexpectedly, input is zero", loc);
  usize start = end > 64 ? end - 64 : 0;
  u64 leading = num::get_bits(f, start, end);
  i16 e = static_cast<i16>(start);
  Fp rounded_down = Fp{leading, e}.normalize();
  auto order = num::compare_with_half_ulp(f, start);
  if (order < 0 || (order == 0 && (leading & 1) == 0)) return rounded_down;
  if (leading == ~u64{0}) return Fp{u64{1} << 63, static_cast<i16>(e + 1)};
  return Fp{leading + 1, e}.normalize();
}

}  // namespace vesh::num::dec2flt::rawfp
