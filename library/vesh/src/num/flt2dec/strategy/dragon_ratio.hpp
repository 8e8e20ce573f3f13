// The numbers of Dragon: a value mant x 2^exp divided by 10^k as the ratio
// of two fixed-size integers of 64-bit limbs (at most 1280 bits, on the
// stack), with one to nine times the scale at hand for digit extraction.
//
//   Scaling s(d.exp, k, loc);          // how value / 10^k becomes mant / scale
//   Ratio<0> r(s, d.mant, loc);        // or Ratio<1>, Ratio<2> when s.width is 1 or 2
//   u8 digit = r.digit();              // mant / scale; mant keeps the remainder
//   r.times_ten(r.mant());             // the next digit's turn
//
// 10^k = 2^k x 5^k, and the powers of two that 2^exp and 2^k share are left
// out of both numbers: every test of the digit loop compares ratios, or an
// integer against a ratio, so the digits are the same, and the numbers a
// third shorter. Then every number is shifted left by the same amount, so
// that the scale's top limb has bit 59 as its highest: the ratios stay,
// ten times the scale still fits the limbs in use, and the multiples of the
// scale differ in their top limbs. A digit is then found from top limbs,
// as the number of multiples not above mant, which is what subtracting 8,
// 4, 2 and 1 times the scale would find, and one subtraction leaves the
// same remainder.
#pragma once

#include <x86intrin.h>

#include "vesh/config.hpp"
#include "vesh/panicking.hpp"
#include "vesh/primitives.hpp"

namespace vesh::num::flt2dec::strategy::dragon::detail {

inline constexpr usize BITS = 1280;
// The limbs for BITS and the shift.
inline constexpr usize CAPACITY = 21;

VORN_INLINE usize bit_length(const u64* x, usize n) {
  while (n > 0 && x[n - 1] == 0) --n;
  if (n == 0) return 0;
  return n * 64 - static_cast<usize>(__builtin_clzll(x[n - 1]));
}

// Beyond 1280 bits: the index panic of a Big32x40 that outgrows its 40
// digits.
[[noreturn]] inline VORN_COLD void overflow(usize bits, panic::Location loc) {
  panicking::panic_bounds_check((bits + 31) / 32 - 1, BITS / 32, loc);
}

// 5^0 to 5^27.
inline constexpr u64 POW5[28] = {1,
                                 5,
                                 25,
                                 125,
                                 625,
                                 3125,
                                 15625,
                                 78125,
                                 390625,
                                 1953125,
                                 9765625,
                                 48828125,
                                 244140625,
                                 1220703125,
                                 6103515625,
                                 30517578125,
                                 152587890625,
                                 762939453125,
                                 3814697265625,
                                 19073486328125,
                                 95367431640625,
                                 476837158203125,
                                 2384185791015625,
                                 11920928955078125,
                                 59604644775390625,
                                 298023223876953125,
                                 1490116119384765625,
                                 7450580596923828125};

// How mant x 2^exp / 10^k becomes the ratio of two integers: the numerator
// side is multiplied by `fives` and shifted left by `mant_shift`, the scale
// is `fives` or 1, shifted left by `scale_shift`; `width` limbs hold them.
struct Scaling {
  usize width;
  usize mant_shift;
  usize scale_shift;
  // 5^|k|, on the side of mant when k < 0, of the scale otherwise.
  bool fives_on_mant;
  usize fives_len;
  u64 fives[CAPACITY];

  Scaling(i32 exp, i32 k, panic::Location loc) {
    usize e = static_cast<usize>(k < 0 ? -k : k);
    i32 twos = exp - k;
    fives_on_mant = k < 0;
    // About 2.32 bits for each five: refuse what cannot fit before working.
    if (VORN_UNLIKELY(e > BITS * 100 / 233)) overflow(e * 233 / 100, loc);
    fives[0] = 1;
    fives_len = 1;
    while (e > 0) {
      // 5^27 is the largest power of five in a limb.
      usize step = e < 27 ? e : 27;
      u64 m = POW5[step];
      e -= step;
      u64 carry = 0;
      for (usize i = 0; i < fives_len; ++i) {
        u128 p = static_cast<u128>(fives[i]) * m + carry;
        fives[i] = static_cast<u64>(p);
        carry = static_cast<u64>(p >> 64);
      }
      if (carry != 0) fives[fives_len++] = carry;
    }
    usize scale_twos = static_cast<usize>(twos < 0 ? -twos : 0);
    usize scale_bits = (fives_on_mant ? 1 : bit_length(fives, fives_len)) + scale_twos;
    if (VORN_UNLIKELY(scale_bits > BITS)) overflow(scale_bits, loc);
    width = (scale_bits + 4 + 63) / 64;
    usize shift = width * 64 - 4 - scale_bits;
    mant_shift = static_cast<usize>(twos > 0 ? twos : 0) + shift;
    scale_shift = scale_twos + shift;
  }
};

// W limbs, or with W = 0 the width the Scaling asks for.
template <usize W>
class Ratio {
 public:
  static constexpr usize LIMBS = W != 0 ? W : CAPACITY;

  // Every number of the loop (mant, the ends of the interval, ten times
  // each) must stay below sixteen times the scale, which a k from
  // estimate_scaling_factor ensures.
  Ratio(const Scaling& s, u64 mant, panic::Location loc) : scaling_(s) {
    if constexpr (W == 0) width_ = s.width;
    if (s.fives_on_mant) {
      u64 one[1] = {1};
      place(one, 1, s.scale_shift, mult_[1], loc);
    } else {
      place(s.fives, s.fives_len, s.scale_shift, mult_[1], loc);
    }
    load(mant, mant_, loc);
    for (usize i = 0; i < width(); ++i) mult_[0][i] = 0;
    for (usize j = 2; j < 10; ++j) add(mult_[j], mult_[j - 1], mult_[1]);
  }

  VORN_INLINE usize width() const {
    if constexpr (W != 0)
      return W;
    else
      return width_;
  }

  u64* mant() { return mant_; }

  // x scaled as mant is (an end of the interval), into `out`.
  void load(u64 x, u64* out, panic::Location loc) const {
    if (!scaling_.fives_on_mant) {
      u64 one[1] = {x};
      place(one, 1, scaling_.mant_shift, out, loc);
      return;
    }
    u64 product[CAPACITY + 1];
    usize n = scaling_.fives_len;
    u64 carry = 0;
    for (usize i = 0; i < n; ++i) {
      u128 p = static_cast<u128>(scaling_.fives[i]) * x + carry;
      product[i] = static_cast<u64>(p);
      carry = static_cast<u64>(p >> 64);
    }
    product[n] = carry;
    place(product, n + 1, scaling_.mant_shift, out, loc);
  }

  // mant / scale (below 10), leaving the remainder in mant.
  VORN_INLINE u8 digit() {
    u8 q = count_multiples();
    subtract_multiple(q);
    return q;
  }
  // The same, and mant becomes ten times the remainder.
  VORN_INLINE u8 digit_times_ten() {
    u8 q = count_multiples();
    subtract_multiple(q);
    times_ten(mant_);
    return q;
  }

  VORN_INLINE bool mant_is_zero() const {
    if (VORN_LIKELY(mant_[width() - 1] != 0)) return false;
    for (usize i = 0; i < width(); ++i)
      if (mant_[i] != 0) return false;
    return true;
  }

  // Three-way comparison of mant with j times the scale.
  VORN_INLINE int compare_mant(usize j) const { return compare(mant_, mult_[j]); }

  // -1, 0 or 1 as a < b, a == b, a > b.
  VORN_INLINE int compare(const u64* a, const u64* b) const {
    for (usize i = width(); i > 0; --i)
      if (a[i - 1] != b[i - 1]) return a[i - 1] < b[i - 1] ? -1 : 1;
    return 0;
  }

  // Three-way comparison of the scale with mant + x.
  VORN_INLINE int compare_scale_with_mant_plus(const u64* x) const {
    // The lower limbs add less than 2 to the sum's top limb.
    u64 sum_top = mant_[width() - 1] + x[width() - 1];
    if (sum_top + 2 <= top(1)) return 1;
    if (sum_top >= top(1) + 1) return -1;
    u64 sum[LIMBS];
    add(sum, mant_, x);
    return compare(mult_[1], sum);
  }

  // 2 x mant against the scale.
  int compare_twice_mant_with_scale() const {
    u64 twice[LIMBS];
    add(twice, mant_, mant_);
    return compare(twice, mult_[1]);
  }

  // Whether mant + floor(scale / (2 x 10^n)) >= scale. With integers that
  // is scale >= 2 x 10^n x (scale - mant), which bit lengths mostly decide.
  bool reaches_scale_within_half_unit(usize n) const {
    if (compare(mant_, mult_[1]) >= 0) return true;
    if (n > 1000) return false;
    u64 gap[LIMBS + 1];
    for (usize i = 0; i < width(); ++i) gap[i] = mant_[i];
    sub_from(gap, mult_[1]);
    // 2 x 10^n has floor(3.321928 n) + 2 bits, or one more.
    usize scale_bits = width() * 64 - 4;
    usize gap_bits = bit_length(gap, width());
    usize low = n * 3321928 / 1000000 + 2;
    if (gap_bits + low - 2 >= scale_bits) return false;
    if (gap_bits + low + 1 <= scale_bits - 1) return true;
    // Close: multiply out, by 2 and by 10^19 at a time, which may only run
    // past the scale.
    gap[width()] = 0;
    if (!times_small(gap, 2)) return false;
    for (; n >= 19; n -= 19)
      if (!times_small(gap, 10'000'000'000'000'000'000ull)) return false;
    u64 rest = 1;
    for (; n > 0; --n) rest *= 10;
    if (!times_small(gap, rest) || gap[width()] != 0) return false;
    return compare(mult_[1], gap) >= 0;
  }

  VORN_INLINE void times_ten(u64* x) const {
    u64 carry = 0;
    for (usize i = 0; i < width(); ++i) {
      u128 p = static_cast<u128>(x[i]) * 10 + carry;
      x[i] = static_cast<u64>(p);
      carry = static_cast<u64>(p >> 64);
    }
  }

 private:
  // The top limb of j times the scale.
  VORN_INLINE u64 top(usize j) const { return mult_[j][width() - 1]; }

  // The number of multiples 1..9 of the scale that are not above mant.
  VORN_INLINE u8 count_multiples() const {
    u64 m = mant_[width() - 1];
    if constexpr (W == 1) {
      // Whole numbers: counted in pairs, so that the sum is a short tree
      // rather than a chain of nine additions.
      auto at_most = [&](usize j) { return static_cast<u8>(mult_[j][0] <= m); };
      u8 a = static_cast<u8>(at_most(1) + at_most(2));
      u8 b = static_cast<u8>(at_most(3) + at_most(4));
      u8 c = static_cast<u8>(at_most(5) + at_most(6));
      u8 d = static_cast<u8>(at_most(7) + at_most(8));
      return static_cast<u8>((a + b) + (c + d) + at_most(9));
    }
    u8 q = 0;
    // A multiple with a smaller top limb is smaller; with a larger one,
    // larger. The tops grow by at least 2^59 - 1 from one to the next, so
    // only the next one can share mant's.
    for (usize j = 1; j < 10; ++j) q = static_cast<u8>(q + (top(j) < m));
    if (VORN_UNLIKELY(q < 9 && top(q + 1) == m) && compare(mult_[q + 1], mant_) <= 0) ++q;
    return q;
  }

  VORN_INLINE void subtract_multiple(u8 q) {
    // One limb: a multiplication is nearer than the table in memory.
    if constexpr (W == 1)
      mant_[0] -= q * mult_[1][0];
    else
      sub(mant_, mult_[q]);
  }

  VORN_INLINE void add(u64* out, const u64* a, const u64* b) const {
    unsigned char carry = 0;
    for (usize i = 0; i < width(); ++i) {
      unsigned long long v;
      carry = _addcarry_u64(carry, a[i], b[i], &v);
      out[i] = v;
    }
  }

  VORN_INLINE void sub(u64* a, const u64* b) const {
    unsigned char borrow = 0;
    for (usize i = 0; i < width(); ++i) {
      unsigned long long v;
      borrow = _subborrow_u64(borrow, a[i], b[i], &v);
      a[i] = v;
    }
  }

  // a = b - a.
  void sub_from(u64* a, const u64* b) const {
    unsigned char borrow = 0;
    for (usize i = 0; i < width(); ++i) {
      unsigned long long v;
      borrow = _subborrow_u64(borrow, b[i], a[i], &v);
      a[i] = v;
    }
  }

  // x (width() + 1 limbs) times m; false when the product leaves them.
  bool times_small(u64* x, u64 m) const {
    u64 carry = 0;
    for (usize i = 0; i <= width(); ++i) {
      u128 p = static_cast<u128>(x[i]) * m + carry;
      x[i] = static_cast<u64>(p);
      carry = static_cast<u64>(p >> 64);
    }
    return carry == 0;
  }

  // src (n limbs) shifted left by `shift` bits into the limbs of `out`; it
  // must fit.
  void place(const u64* src, usize n, usize shift, u64* out, panic::Location loc) const {
    usize bits = bit_length(src, n);
    if (VORN_UNLIKELY(bits > 0 && bits + shift > width() * 64)) overflow(bits + shift, loc);
    usize whole = shift / 64;
    unsigned rest = static_cast<unsigned>(shift % 64);
    for (usize i = 0; i < width(); ++i) {
      u64 hi = i >= whole && i - whole < n ? src[i - whole] : 0;
      u64 lo = i >= whole + 1 && i - whole - 1 < n ? src[i - whole - 1] : 0;
      out[i] = rest == 0 ? hi : (hi << rest) | (lo >> (64 - rest));
    }
  }

  const Scaling& scaling_;
  usize width_;
  u64 mant_[LIMBS];
  u64 mult_[10][LIMBS];
};

}  // namespace vesh::num::flt2dec::strategy::dragon::detail
