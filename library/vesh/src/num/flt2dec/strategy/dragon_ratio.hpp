// The numbers of Dragon's digit loop as 64-bit limbs: mant / scale, with
// one to nine times the scale at hand, and the interval ends of the
// shortest mode.
//
//   Ratio r(scale, mant);             // both Big32x40, mant < 10 x scale
//   u8 d = r.digit();                 // mant / scale, mant becomes the remainder
//   r.times_ten(r.mant);              // the next digit's turn
//
// Every number is shifted left by the same amount, so that the scale's top
// limb has bit 59 as its highest: every ratio and every comparison of the
// loop is unchanged, ten times the scale still fits the limbs in use, and
// the multiples of the scale differ in their top limbs. A digit is then
// found from top limbs alone, the number of multiples not above mant, as
// subtracting 8, 4, 2 and 1 times the scale would find it, and a single
// subtraction leaves the same remainder.
#pragma once

#include "vesh/num/bignum.hpp"
#include "vesh/primitives.hpp"

namespace vesh::num::flt2dec::strategy::dragon::detail {

using bignum::Big32x40;

class Ratio {
 public:
  // Limbs of 64 bits for 1280 bits and the shift.
  static constexpr usize CAPACITY = 21;

  // `scale` is not zero; `mant` and every number loaded later are below
  // ten times the scale.
  Ratio(const Big32x40& scale, const Big32x40& mant) {
    usize bits = scale.bit_length();
    width_ = (bits + 4 + 63) / 64;
    shift_ = static_cast<unsigned>(width_ * 64 - 4 - bits);
    load(scale, mult_[1]);
    load(mant, mant_);
    for (usize i = 0; i < width_; ++i) mult_[0][i] = 0;
    for (usize j = 2; j < 10; ++j) add(mult_[j], mult_[j - 1], mult_[1]);
    for (usize j = 0; j < 10; ++j) top_[j] = mult_[j][width_ - 1];
  }

  u64* mant() { return mant_; }

  // `x` shifted as every other number, into `out`.
  void load(const Big32x40& x, u64* out) const {
    const u32* d = x.digits().as_ptr();
    usize n = x.size();
    for (usize i = 0; i < width_; ++i) {
      u64 lo = 2 * i < n ? d[2 * i] : 0;
      u64 hi = 2 * i + 1 < n ? d[2 * i + 1] : 0;
      out[i] = lo | (hi << 32);
    }
    if (shift_ > 0) {
      for (usize i = width_ - 1; i > 0; --i) out[i] = (out[i] << shift_) | (out[i - 1] >> (64 - shift_));
      out[0] <<= shift_;
    }
  }

  // mant / scale (below 10), leaving the remainder in mant.
  VORN_INLINE u8 digit() {
    u8 q = take_digit();
    sub(mant_, mult_[q]);
    return q;
  }
  // The same, and mant becomes ten times the remainder.
  VORN_INLINE u8 digit_times_ten() {
    u8 q = take_digit();
    sub_times_ten(mant_, mult_[q]);
    return q;
  }

  VORN_INLINE bool mant_is_zero() const {
    if (VORN_LIKELY(mant_[width_ - 1] != 0)) return false;
    for (usize i = 0; i < width_; ++i)
      if (mant_[i] != 0) return false;
    return true;
  }

  // Three-way comparison of mant with j times the scale.
  VORN_INLINE int compare_mant(usize j) const { return compare(mant_, mult_[j]); }

  // -1, 0 or 1 as a < b, a == b, a > b.
  VORN_INLINE int compare(const u64* a, const u64* b) const {
    for (usize i = width_; i > 0; --i)
      if (a[i - 1] != b[i - 1]) return a[i - 1] < b[i - 1] ? -1 : 1;
    return 0;
  }

  // Three-way comparison of the scale with mant + x, for mant + x below
  // sixteen times the scale.
  VORN_INLINE int compare_scale_with_mant_plus(const u64* x) const {
    // The lower limbs add less than 2 to the sum's top limb.
    u64 top = mant_[width_ - 1] + x[width_ - 1];
    if (top + 2 <= top_[1]) return 1;
    if (top >= top_[1] + 1) return -1;
    u64 sum[CAPACITY];
    add(sum, mant_, x);
    return compare(mult_[1], sum);
  }

  // 2 x mant against the scale.
  int compare_twice_mant_with_scale() const {
    u64 twice[CAPACITY];
    add(twice, mant_, mant_);
    return compare(twice, mult_[1]);
  }

  VORN_INLINE void times_ten(u64* x) const {
    u64 carry = 0;
    for (usize i = 0; i < width_; ++i) {
      u128 p = static_cast<u128>(x[i]) * 10 + carry;
      x[i] = static_cast<u64>(p);
      carry = static_cast<u64>(p >> 64);
    }
  }

 private:
  // The number of multiples 1..9 of the scale that are not above mant.
  VORN_INLINE u8 take_digit() const {
    u64 m = mant_[width_ - 1];
    u8 q = 0;
    // A multiple with a smaller top limb is smaller; with a larger one,
    // larger. The tops grow by at least 2^59 - 1 from one to the next.
    for (usize j = 1; j < 10; ++j) q = static_cast<u8>(q + (top_[j] < m));
    if (VORN_UNLIKELY(q < 9 && top_[q + 1] == m) && compare(mult_[q + 1], mant_) <= 0) ++q;
    return q;
  }

  VORN_INLINE void add(u64* out, const u64* a, const u64* b) const {
    bool carry = false;
    for (usize i = 0; i < width_; ++i) {
      u64 v;
      bool c1 = __builtin_add_overflow(a[i], b[i], &v);
      bool c2 = __builtin_add_overflow(v, static_cast<u64>(carry), &v);
      out[i] = v;
      carry = c1 || c2;
    }
  }

  VORN_INLINE void sub(u64* a, const u64* b) const {
    bool borrow = false;
    for (usize i = 0; i < width_; ++i) {
      u64 v;
      bool b1 = __builtin_sub_overflow(a[i], b[i], &v);
      bool b2 = __builtin_sub_overflow(v, static_cast<u64>(borrow), &v);
      a[i] = v;
      borrow = b1 || b2;
    }
  }

  // a = (a - b) x 10 in one pass.
  VORN_INLINE void sub_times_ten(u64* a, const u64* b) const {
    bool borrow = false;
    u64 carry = 0;
    for (usize i = 0; i < width_; ++i) {
      u64 v;
      bool b1 = __builtin_sub_overflow(a[i], b[i], &v);
      bool b2 = __builtin_sub_overflow(v, static_cast<u64>(borrow), &v);
      borrow = b1 || b2;
      u128 p = static_cast<u128>(v) * 10 + carry;
      a[i] = static_cast<u64>(p);
      carry = static_cast<u64>(p >> 64);
    }
  }

  usize width_;
  unsigned shift_;
  u64 top_[10];
  u64 mant_[CAPACITY];
  u64 mult_[10][CAPACITY];
};

}  // namespace vesh::num::flt2dec::strategy::dragon::detail
