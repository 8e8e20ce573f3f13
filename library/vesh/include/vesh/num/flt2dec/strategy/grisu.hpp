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
  constexpr u32 X9 = 1'000'000'000, X8 = 100'000'000, X7 = 10'000'000, X6 = 1'000'000, X5 = 100'000, X4 = 10'000,
                X3 = 1000, X2 = 100, X1 = 10;
  if (x < X4) {
    if (x < X2) return x < X1 ? std::pair<u8, u32>{0, 1} : std::pair<u8, u32>{1, X1};
    return x < X3 ? std::pair<u8, u32>{2, X2} : std::pair<u8, u32>{3, X3};
  }
  if (x < X6) return x < X5 ? std::pair<u8, u32>{4, X4} : std::pair<u8, u32>{5, X5};
  if (x < X8) return x < X7 ? std::pair<u8, u32>{6, X6} : std::pair<u8, u32>{7, X7};
  return x < X9 ? std::pair<u8, u32>{8, X8} : std::pair<u8, u32>{9, X9};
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
