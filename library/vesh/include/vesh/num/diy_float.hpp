// `Fp`: a 64-bit significand and a binary exponent, the "do-it-yourself"
// float that digit generation and number parsing compute with.
//
//   Fp x{0x8000000000000000, -63};   // 1.0
//   Fp y = x.mul(x);                 // {0x4000000000000000, -62}: rounded, not normalised
//   y.normalize();                   // {0x8000000000000000, -63}
#pragma once

#include "vesh/config.hpp"
#include "vesh/panic/location.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str_/fmt_decl.hpp"

namespace vesh::num::diy_float {

struct Fp {
  u64 f;  // the significand
  i16 e;  // the binary exponent: the value is f x 2^e

  // The high half of the 128-bit product of the significands, rounded half
  // up on the low half.
  constexpr Fp mul(Fp other) const {
    u128 product = static_cast<u128>(f) * other.f + (u128{1} << 63);
    return Fp{static_cast<u64>(product >> 64), static_cast<i16>(e + other.e + 64)};
  }

  // Shifts f left until its top bit is set; f must not be 0.
  constexpr Fp normalize() const {
    int shift = __builtin_clzll(f);
    return Fp{f << shift, static_cast<i16>(e - shift)};
  }

  // The same value with exponent `e`, which must not exceed this one's and
  // must lose no bits.
  VORN_EXPORT Fp normalize_to(i16 target, panic::Location loc = panic::Location::caller()) const;

  friend constexpr bool operator==(Fp a, Fp b) { return a.f == b.f && a.e == b.e; }

  // "Fp { f: 1, e: 0 }".
  VORN_EXPORT fmt::Result debug(fmt::Formatter& f) const;
};

}  // namespace vesh::num::diy_float
