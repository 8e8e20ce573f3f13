// The fast steps of decimal-to-float conversion: rounding an approximation
// known to lie in an interval, and the Eisel–Lemire step, which multiplies
// the first 19 digits by a 128-bit power of ten and decides almost every
// input without big integers.
#pragma once

#include "vesh/config.hpp"
#include "vesh/num/dec2flt/rawfp.hpp"
#include "vesh/num/dec2flt/table.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"

namespace vesh::num::dec2flt::lemire {

template <class T>
struct Limits {
  using R = rawfp::RawFloat<T>;
  static constexpr i32 SIG = R::SIG_BITS;
  // The weight of the lowest bit of a subnormal: 2^-1074 for f64.
  static constexpr i32 MIN_LOW = 1 - R::BIAS - (SIG - 1);
  // The largest exponent of the leading bit of a finite value.
  static constexpr i32 MAX_LEAD = R::BIAS;
  static constexpr u64 INF_BITS = static_cast<u64>(R::EXP_MASK);
};

// The value rounded to T from a 128-bit approximation: the true value lies
// in [a, a + err) x 2^e2, where a has its top bit at 126 or 127. `certain`
// tells whether every value of that interval rounds the same way; when it
// does not, `bits` is the rounding of the interval's low end, and the true
// answer is it or the next float up.
struct Rounded {
  u64 bits;
  bool certain;
};

template <class T>
VORN_INLINE Rounded round_approx(u128 a, u128 err, i32 e2) {
  using L = Limits<T>;
  i32 p = 127 - (static_cast<u64>(a >> 64) != 0 ? __builtin_clzll(static_cast<u64>(a >> 64))
                                                  : 64 + __builtin_clzll(static_cast<u64>(a)));
  i32 lead = p + e2;
  if (lead > L::MAX_LEAD) return {L::INF_BITS, true};
  // Bits of a below the float's last bit: the precision, or fewer where the
  // value is subnormal.
  i32 drop = p - (L::SIG - 1);
  bool normal = true;
  if (L::MIN_LOW - e2 > drop) {
    drop = L::MIN_LOW - e2;
    normal = false;
  }
  // Below half the smallest subnormal, wherever in the interval.
  if (drop >= 130) return {0, true};
  i32 rb = drop - 1;  // the round bit
  u128 m = drop >= 128 ? 0 : a >> drop;
  bool round = rb < 128 && ((a >> rb) & 1) != 0;
  u128 rest = rb >= 128 ? a : a & ((u128{1} << rb) - 1);
  // The interval must not reach the next half, and an exact half of a even
  // mantissa could go either way.
  bool certain = rb >= 128 ? err - 1 <= ~a : err - 1 < (u128{1} << rb) - rest;
  if (round && rest == 0 && (m & 1) == 0) certain = false;
  if (round && (rest != 0 || (m & 1) != 0)) ++m;
  u64 bits = static_cast<u64>(m);
  // The hidden bit of m carries into the exponent field, so a mantissa that
  // rounds up to the next power of two raises the exponent by itself.
  if (normal) bits += static_cast<u64>(lead + L::MAX_LEAD - 1) << (L::SIG - 1);
  if (bits >= L::INF_BITS) bits = L::INF_BITS;
  return {bits, certain};
}

// w x 10^q (w > 0, q in [-342, 308]) rounded to T. `low` receives the
// rounding of the best lower bound, which the exact step starts from when
// the answer is None.
template <class T>
VORN_INLINE Option<u64> eisel_lemire(u64 w, i32 q, u64& low) {
  i32 lz = __builtin_clzll(w);
  u64 wn = w << lz;
  const table::Power128& t = table::POWERS_128[q - table::MIN_Q_128];
  i32 e2 = table::binary_exponent_128(q) + 64 - lz;
  // The low half of the power adds less than 2^64 + 1 units to w x hi.
  u128 a = static_cast<u128>(wn) * t.hi;
  {
    // The usual case on 64-bit words: a normal result whose rounding the
    // error cannot reach. The float's bits and the round bit lie in the
    // high word; the error adds at most one to the bits below the round
    // bit, so they must not all be ones.
    using L = Limits<T>;
    u64 hi = static_cast<u64>(a >> 64);
    u64 lo = static_cast<u64>(a);
    i32 upper = static_cast<i32>(hi >> 63);
    i32 lead = 126 + upper + e2;
    i32 below = 63 - L::SIG + upper;  // bits of hi below the float's last bit
    u64 rest_mask = (u64{1} << (below - 1)) - 1;
    u64 rest = hi & rest_mask;
    u64 m = hi >> below;
    bool round = ((hi >> (below - 1)) & 1) != 0;
    if (lead >= 1 - L::MAX_LEAD && lead <= L::MAX_LEAD && rest != rest_mask &&
        !(round && rest == 0 && lo == 0 && (m & 1) == 0)) {
      m += round && (rest != 0 || lo != 0 || (m & 1) != 0);
      u64 bits = (static_cast<u64>(lead + L::MAX_LEAD - 1) << (L::SIG - 1)) + m;
      if (bits >= L::INF_BITS) bits = L::INF_BITS;
      low = bits;
      return bits;
    }
  }
  Rounded r = round_approx<T>(a, (u128{1} << 64) + 1, e2);
  if (VORN_LIKELY(r.certain)) {
    low = r.bits;
    return r.bits;
  }
  a += (static_cast<u128>(wn) * t.lo) >> 64;
  // What is left: the low half of that product and the table's rounding,
  // which is none where 10^q fits 128 bits.
  u128 err = q >= 0 && q <= 55 ? 1 : 2;
  r = round_approx<T>(a, err, e2);
  low = r.bits;
  if (r.certain) return r.bits;
  return None;
}

}  // namespace vesh::num::dec2flt::lemire
