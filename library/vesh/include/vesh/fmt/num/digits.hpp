// The digit loops of integer formatting: decimal and hexadecimal text of an
// unsigned magnitude, written backwards into a caller's buffer.
//
//   char buf[vesh::fmt::num::digits::DECIMAL_MAX];
//   char* end = buf + sizeof buf;
//   char* start = vesh::fmt::num::digits::decimal(vesh::u64{1234}, end);   // "1234" in [start, end)
//
// They are inline so that a format string compiled into its caller formats
// an integer without a call; the exported functions of decimal.hpp and
// radix.hpp run the same loops, so both give the same digits.
#pragma once

#include <bit>
#include <cstring>

#include "vesh/config.hpp"
#include "vesh/primitives.hpp"

namespace vesh::fmt::num {

// The decimal digit pairs "00" to "99": the pair for v is at 2v and 2v + 1.
inline constexpr char DEC_DIGITS_LUT[200] = {
    '0', '0', '0', '1', '0', '2', '0', '3', '0', '4', '0', '5', '0', '6', '0', '7', '0', '8', '0', '9',
    '1', '0', '1', '1', '1', '2', '1', '3', '1', '4', '1', '5', '1', '6', '1', '7', '1', '8', '1', '9',
    '2', '0', '2', '1', '2', '2', '2', '3', '2', '4', '2', '5', '2', '6', '2', '7', '2', '8', '2', '9',
    '3', '0', '3', '1', '3', '2', '3', '3', '3', '4', '3', '5', '3', '6', '3', '7', '3', '8', '3', '9',
    '4', '0', '4', '1', '4', '2', '4', '3', '4', '4', '4', '5', '4', '6', '4', '7', '4', '8', '4', '9',
    '5', '0', '5', '1', '5', '2', '5', '3', '5', '4', '5', '5', '5', '6', '5', '7', '5', '8', '5', '9',
    '6', '0', '6', '1', '6', '2', '6', '3', '6', '4', '6', '5', '6', '6', '6', '7', '6', '8', '6', '9',
    '7', '0', '7', '1', '7', '2', '7', '3', '7', '4', '7', '5', '7', '6', '7', '7', '7', '8', '7', '9',
    '8', '0', '8', '1', '8', '2', '8', '3', '8', '4', '8', '5', '8', '6', '8', '7', '8', '8', '8', '9',
    '9', '0', '9', '1', '9', '2', '9', '3', '9', '4', '9', '5', '9', '6', '9', '7', '9', '8', '9', '9',
};

namespace digits {

// Buffer sizes: the 39 digits of 2^128 - 1; the 32 hexadecimal digits of a
// 128-bit value (the hexadecimal writer stores whole 8-digit groups, so its
// buffer is always a multiple of 8).
inline constexpr usize DECIMAL_MAX = 39;
inline constexpr usize HEX_MAX_64 = 16;
inline constexpr usize HEX_MAX_128 = 32;

VORN_INLINE void pair(char* p, unsigned v) { std::memcpy(p, DEC_DIGITS_LUT + 2 * v, 2); }
VORN_INLINE void four(char* p, unsigned v) {
  pair(p, v / 100);
  pair(p + 2, v % 100);
}
// Eight digits of v < 10^8: the halves do not depend on each other, so
// they run side by side.
VORN_INLINE void eight(char* p, u32 v) {
  four(p, v / 10000);
  four(p + 4, v % 10000);
}

// The digits of n (without leading zeros; "0" for zero), ending at `end`;
// returns where they start. The position is kept as a count back from
// `end` rather than a moving pointer, so the optimiser sees every store go
// to the caller's buffer and nowhere else.
VORN_INLINE char* decimal(u32 n, char* end) {
  usize len = 0;
  if (n >= 100000000) {
    u32 q = n / 100000000;
    len = 8;
    eight(end - 8, n - q * 100000000);
    n = q;
  }
  if (n >= 10000) {
    u32 q = n / 10000;
    len += 4;
    four(end - len, n - q * 10000);
    n = q;
  }
  if (n >= 100) {
    len += 2;
    pair(end - len, n % 100);
    n /= 100;
  }
  if (n < 10) {
    len += 1;
    end[-static_cast<isize>(len)] = static_cast<char>('0' + n);
  } else {
    len += 2;
    pair(end - len, n);
  }
  return end - len;
}

// Wide values take eight digits per 64-bit division: fewer steps on the
// chain of quotients than four at a time.
VORN_INLINE char* decimal(u64 n, char* end) {
  usize len = 0;
  while (n > 0xFFFFFFFFu) {
    u64 q = n / 100000000;
    len += 8;
    eight(end - len, static_cast<u32>(n - q * 100000000));
    n = q;
  }
  return decimal(static_cast<u32>(n), end - len);
}

// Exactly 19 digits of n < 10^19, leading zeros included.
VORN_INLINE char* decimal_19(u64 n, char* end) {
  u64 top = n / 10000000000000000u;
  u64 low = n - top * 10000000000000000u;
  u64 mid = low / 100000000;
  eight(end - 8, static_cast<u32>(low - mid * 100000000));
  eight(end - 16, static_cast<u32>(mid));
  pair(end - 18, static_cast<unsigned>(top % 100));
  end[-19] = static_cast<char>('0' + top / 100);
  return end - 19;
}

// 128-bit divisions are library calls: split into 19-digit chunks, which
// takes at most two of them, and do the rest in 64 bits.
inline char* decimal(u128 n, char* end) {
  if (static_cast<u64>(n >> 64) == 0) return decimal(static_cast<u64>(n), end);
  constexpr u64 E19 = 10000000000000000000u;
  u128 q = n / E19;
  char* cur = decimal_19(static_cast<u64>(n - q * E19), end);
  if (static_cast<u64>(q >> 64) != 0) {
    u128 q2 = q / E19;
    cur = decimal_19(static_cast<u64>(q - q2 * E19), cur);
    q = q2;
  }
  return decimal(static_cast<u64>(q), cur);
}

// Eight hexadecimal digits of v at p, leading zeros included. Each nibble
// is spread into a byte of its own and turned into its character for all
// eight bytes at once; `letter` is 'a' or 'A'.
VORN_INLINE void hex_eight(char* p, u32 v, char letter) {
  u64 t = v;
  t = (t | (t << 16)) & 0x0000FFFF0000FFFFu;
  t = (t | (t << 8)) & 0x00FF00FF00FF00FFu;
  t = (t | (t << 4)) & 0x0F0F0F0F0F0F0F0Fu;
  // Byte i now holds nibble i; the text starts with the highest one.
  t = __builtin_bswap64(t);
  u64 letters = ((t + 0x0606060606060606u) >> 4) & 0x0101010101010101u;
  t += 0x3030303030303030u + letters * static_cast<u64>(letter - '0' - 10);
  std::memcpy(p, &t, 8);
}

// The hexadecimal digits of n (without leading zeros; "0" for zero), ending
// at `end`, which has at least 16 bytes before it; returns where they start.
VORN_INLINE char* hex(u64 n, char* end, char letter) {
  hex_eight(end - 8, static_cast<u32>(n), letter);
  if (n > 0xFFFFFFFFu) hex_eight(end - 16, static_cast<u32>(n >> 32), letter);
  return end - (std::bit_width(n | 1) + 3) / 4;
}

// The same for 128 bits; `end` has at least 32 bytes before it.
VORN_INLINE char* hex(u128 n, char* end, char letter) {
  u64 high = static_cast<u64>(n >> 64);
  if (high == 0) return hex(static_cast<u64>(n), end, letter);
  u64 low = static_cast<u64>(n);
  hex_eight(end - 8, static_cast<u32>(low), letter);
  hex_eight(end - 16, static_cast<u32>(low >> 32), letter);
  return hex(high, end - 16, letter);
}

}  // namespace digits

}  // namespace vesh::fmt::num
