// Dragon: shortest and exact digits by exact arithmetic on a 1280-bit
// integer (a Dragon4-style method). Slower than Grisu, never wrong; it is
// the fallback for what Grisu gives up on.
//
//   u8 buf[3];
//   auto [negative, full] = vesh::num::flt2dec::decoder::decode(2.0 / 3.0);
//   format_exact(full.decoded, buf, INT16_MIN);   // "667", 0
#pragma once

#include "vesh/config.hpp"
#include "vesh/num/bignum.hpp"
#include "vesh/num/flt2dec.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"

namespace vesh::num::flt2dec::strategy::dragon {

using bignum::Big32x40;

inline constexpr u32 POW10[10] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
inline constexpr u32 TWOPOW10[10] = {2,      20,      200,      2000,      20000,
                                     200000, 2000000, 20000000, 200000000, 2000000000};
// 10^16 to 10^256, little-endian 32-bit digits.
inline constexpr u32 POW10TO16[2] = {0x6fc10000, 0x002386f2};
inline constexpr u32 POW10TO32[4] = {0x00000000, 0x85acef81, 0x2d6d415b, 0x000004ee};
inline constexpr u32 POW10TO64[7] = {0x00000000, 0x00000000, 0xbf6a1f01, 0x6e38ed64,
                                     0xdaa797ed, 0xe93ff9f4, 0x00184f03};
inline constexpr u32 POW10TO128[14] = {0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x2e953e01,
                                       0x03df9909, 0x0f1538fd, 0x2374e42f, 0xd3cff5ec, 0xc404dc08,
                                       0xbccdb0da, 0xa6337f19, 0xe91f2603, 0x0000024e};
inline constexpr u32 POW10TO256[27] = {0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000,
                                       0x00000000, 0x00000000, 0x982e7c01, 0xbed3875b, 0xd8d99f72, 0x12152f87,
                                       0x6bde50c6, 0xcf4a6e70, 0xd595d80f, 0x26b2716e, 0xadc666b0, 0x1d153624,
                                       0x3c42d35a, 0x63ff540e, 0xcc5573c0, 0x65f9ef17, 0x55bc28f2, 0x80dcc7f7,
                                       0xf46eeddc, 0x5fdcefce, 0x000553f7};

// Multiplies x by 10^n (n below 512).
template <class Big>
Big& mul_pow10(Big& x, usize n) {
  if ((n & 7) != 0) x.mul_small(POW10[n & 7]);
  if ((n & 8) != 0) x.mul_small(POW10[8]);
  if ((n & 16) != 0) x.mul_digits(POW10TO16);
  if ((n & 32) != 0) x.mul_digits(POW10TO32);
  if ((n & 64) != 0) x.mul_digits(POW10TO64);
  if ((n & 128) != 0) x.mul_digits(POW10TO128);
  if ((n & 256) != 0) x.mul_digits(POW10TO256);
  return x;
}

VORN_EXPORT DigitsExp format_shortest(const Decoded& d, Slice<u8> buf,
                                      panic::Location loc = panic::Location::caller());
VORN_EXPORT DigitsExp format_exact(const Decoded& d, Slice<u8> buf, i16 limit,
                                   panic::Location loc = panic::Location::caller());

}  // namespace vesh::num::flt2dec::strategy::dragon
