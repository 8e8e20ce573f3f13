// Grisu: shortest and exact digits with 64-bit fixed-point arithmetic and a
// table of cached powers of ten. It either returns digits that are certain
// to be right or gives up (None); `format_shortest` and `format_exact` then
// ask Dragon (dragon.hpp), so their answer never depends on which strategy
// produced it.
//
//   u8 buf[vesh::num::flt2dec::MAX_SIG_DIGITS];
//   auto [negative, full] = vesh::num::flt2dec::decoder::decode(0.3);
//   auto [digits, exp] = format_shortest(full.decoded, buf);   // "3", 0: 0.3 x 10^0
//   auto [d2, e2] = format_exact(full.decoded, buf, -3);       // "300", 0: down to 10^-3
#pragma once

#include <utility>

#include "vesh/config.hpp"
#include "vesh/num/diy_float.hpp"
#include "vesh/num/flt2dec.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"

namespace vesh::num::flt2dec::strategy::grisu {

using diy_float::Fp;

// f x 2^e approximates 10^k; f has its top bit set.
struct CachedPower {
  u64 f;
  i16 e;
  i16 k;
};
inline constexpr usize CACHED_POW10_LEN = 81;
// 10^-308, 10^-300, ... 10^332.
extern VORN_EXPORT const CachedPower CACHED_POW10[CACHED_POW10_LEN];
inline constexpr i16 CACHED_POW10_FIRST_E = -1087;
inline constexpr i16 CACHED_POW10_LAST_E = 1039;

// After scaling, the exponent of the 64-bit product plus 64 lies in
// [ALPHA, GAMMA]: the integral part of a scaled value then fits 32 bits and
// its fraction times 10 fits 64.
inline constexpr i16 ALPHA = -60;
inline constexpr i16 GAMMA = -32;

// The cached power (k, 10^k) whose exponent lies in [alpha, gamma].
VORN_EXPORT std::pair<i16, Fp> cached_power(i16 alpha, i16 gamma);

// The largest power of ten not above x and its exponent; (0, 1) below 10.
constexpr std::pair<u8, u32> max_pow10_no_more_than(u32 x) {
  constexpr u32 POW10[10] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
  // A value of b bits has floor(b log10 2) or one more decimal digits
  // (1233 / 4096 is log10 2 closely enough below 2^32): one comparison
  // settles which, and no branch depends on the size of x.
  u32 odd = x | 1;
  u32 bits = 32 - static_cast<u32>(__builtin_clz(odd));
  u32 t = (bits * 1233) >> 12;
  u32 kappa = t - (odd < POW10[t] ? 1 : 0);
  return {static_cast<u8>(kappa), POW10[kappa]};
}

// Shortest digits, or None where the cached power's error leaves the
// answer uncertain.
VORN_EXPORT Option<DigitsExp> format_shortest_opt(const Decoded& d, Slice<u8> buf,
                                                  panic::Location loc = panic::Location::caller());
// Exact digits down to `limit`, or None where uncertain (every exact tie).
VORN_EXPORT Option<DigitsExp> format_exact_opt(const Decoded& d, Slice<u8> buf, i16 limit,
                                               panic::Location loc = panic::Location::caller());

// The strategies handed to the arrangement functions: Grisu, then Dragon.
VORN_EXPORT DigitsExp format_shortest(const Decoded& d, Slice<u8> buf);
VORN_EXPORT DigitsExp format_exact(const Decoded& d, Slice<u8> buf, i16 limit);

}  // namespace vesh::num::flt2dec::strategy::grisu
