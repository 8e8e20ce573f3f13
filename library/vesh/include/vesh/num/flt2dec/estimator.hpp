// `estimate_scaling_factor`: the decimal exponent k of a value mant x 2^exp,
// so that 10^(k-1) < value <= 10^k, to within one: the estimate is exact or
// one too small. Digit generation starts from it and corrects it once.
//
//   estimate_scaling_factor(1, 0);      // 0
//   estimate_scaling_factor(1000, 0);   // 2 (the exact k is 3)
#pragma once

#include "vesh/config.hpp"
#include "vesh/primitives.hpp"

namespace vesh::num::flt2dec::estimator {

constexpr i16 estimate_scaling_factor(u64 mant, i16 exp) {
  // 2^(nbits-1) < mant <= 2^nbits; log10(2) is 1292913986 / 2^32 rounded down.
  i64 nbits = mant - 1 == 0 ? 0 : 64 - __builtin_clzll(mant - 1);
  return static_cast<i16>(((nbits + exp) * 1292913986) >> 32);
}

}  // namespace vesh::num::flt2dec::estimator
