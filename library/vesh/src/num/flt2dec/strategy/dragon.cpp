// Dragon: digit generation by exact big-integer arithmetic. mant / scale is
// the value divided by a power of ten; each step takes one digit off the
// front. The scaling runs on Big32x40; the digit loop on the 64-bit limbs
// of dragon_ratio.hpp, where a digit costs one subtraction of a multiple of
// the scale instead of a big division.
//
// The powers of two that 2^exp and 10^k share are left out of both mant
// and scale: every test below compares ratios, or an integer against a
// ratio, so the digits are the same, and the numbers a third shorter.

#include "vesh/num/flt2dec/strategy/dragon.hpp"

#include "vesh/num/flt2dec/estimator.hpp"
#include "vesh/panicking.hpp"

#include "dragon_ratio.hpp"

namespace vesh::num::flt2dec::strategy::dragon {

namespace {

VORN_INLINE void require(bool condition, str message, panic::Location loc) {
  if (VORN_UNLIKELY(!condition)) panicking::panic(message, loc);
}

// x + y without touching either.
Big32x40 sum(const Big32x40& x, const Big32x40& y) {
  Big32x40 s = x;
  s.add(y);
  return s;
}

// x / TWOPOW10[n], each divisor a constant so that no digit costs a
// hardware division.
void divide_by_twopow10(Big32x40& x, usize n) {
  switch (n) {
    case 0:
      x.div_rem_small_by<TWOPOW10[0]>();
      break;
    case 1:
      x.div_rem_small_by<TWOPOW10[1]>();
      break;
    case 2:
      x.div_rem_small_by<TWOPOW10[2]>();
      break;
    case 3:
      x.div_rem_small_by<TWOPOW10[3]>();
      break;
    case 4:
      x.div_rem_small_by<TWOPOW10[4]>();
      break;
    case 5:
      x.div_rem_small_by<TWOPOW10[5]>();
      break;
    case 6:
      x.div_rem_small_by<TWOPOW10[6]>();
      break;
    case 7:
      x.div_rem_small_by<TWOPOW10[7]>();
      break;
    case 8:
      x.div_rem_small_by<TWOPOW10[8]>();
      break;
    default:
      x.div_rem_small_by<TWOPOW10[9]>();
      break;
  }
}

void check_decoded(const Decoded& d, panic::Location loc) {
  require(d.mant > 0, "assertion failed: d.mant > 0", loc);
  require(d.minus > 0, "assertion failed: d.minus > 0", loc);
  require(d.plus > 0, "assertion failed: d.plus > 0", loc);
  require(d.mant + d.plus >= d.mant, "assertion failed: d.mant.checked_add(d.plus).is_some()", loc);
  require(d.mant >= d.minus, "assertion failed: d.mant.checked_sub(d.minus).is_some()", loc);
}

}  // namespace

DigitsExp format_shortest(const Decoded& d, Slice<u8> buf, panic::Location loc) {
  check_decoded(d, loc);
  require(buf.len() >= MAX_SIG_DIGITS, "assertion failed: buf.len() >= MAX_SIG_DIGITS", loc);

  // a < b, or a <= b when the interval's ends belong to the value.
  auto below = [inclusive = d.inclusive](const Big32x40& a, const Big32x40& b) { return inclusive ? a <= b : a < b; };

  i32 k = estimator::estimate_scaling_factor(d.mant + d.plus, d.exp);
  Big32x40 mant = Big32x40::from_u64(d.mant);
  Big32x40 minus = Big32x40::from_u64(d.minus);
  Big32x40 plus = Big32x40::from_u64(d.plus);
  Big32x40 scale = Big32x40::from_small(1);
  // mant / scale = value / 10^k, with the twos of 2^exp and 10^k cancelled.
  i32 twos = d.exp - k;
  if (k >= 0) {
    scale.mul_pow5(static_cast<usize>(k));
  } else {
    mant.mul_pow5(static_cast<usize>(-k));
    minus.mul_pow5(static_cast<usize>(-k));
    plus.mul_pow5(static_cast<usize>(-k));
  }
  if (twos < 0) {
    scale.mul_pow2(static_cast<usize>(-twos));
  } else {
    mant.mul_pow2(static_cast<usize>(twos));
    minus.mul_pow2(static_cast<usize>(twos));
    plus.mul_pow2(static_cast<usize>(twos));
  }

  // The estimate may be one too small: then the upper end reaches the
  // scale already.
  if (below(scale, sum(mant, plus))) {
    ++k;
  } else {
    mant.mul_small(10);
    minus.mul_small(10);
    plus.mul_small(10);
  }

  detail::Ratio r(scale, mant);
  u64* m = r.mant();
  u64 minus_limbs[detail::Ratio::CAPACITY];
  u64 plus_limbs[detail::Ratio::CAPACITY];
  r.load(minus, minus_limbs);
  // The ends are mostly equally far away: then one number serves both.
  bool same_ends = d.minus == d.plus;
  u64* lower = minus_limbs;
  u64* upper = plus_limbs;
  if (same_ends)
    upper = lower;
  else
    r.load(plus, plus_limbs);
  // A three-way comparison at most this says "below" (see `below`).
  int below_order = d.inclusive ? 0 : -1;

  u8* out = buf.as_ptr();
  usize i = 0;
  bool down;
  bool up;
  for (;;) {
    u8 digit = r.digit();
    if (VORN_UNLIKELY(i >= buf.len())) panicking::panic_bounds_check(i, buf.len(), loc);
    out[i++] = static_cast<u8>('0' + digit);
    // Stop once the digits so far, rounded down or up, lie in the interval.
    down = r.compare(m, lower) <= below_order;
    up = r.compare_scale_with_mant_plus(upper) <= below_order;
    if (down || up) break;
    r.times_ten(m);
    r.times_ten(lower);
    if (!same_ends) r.times_ten(upper);
  }

  // Round up when only rounding up stays inside, or when both do and the
  // remainder is at least half (so an exact half rounds up).
  if (up && (!down || r.compare_twice_mant_with_scale() >= 0)) {
    Option<u8> extra = round_up(Slice<u8>(out, i));
    if (extra.is_some()) {
      if (VORN_UNLIKELY(i >= buf.len())) panicking::panic_bounds_check(i, buf.len(), loc);
      out[i++] = *extra;
      ++k;
    }
  }
  return {Slice<const u8>(out, i), static_cast<i16>(k)};
}

DigitsExp format_exact(const Decoded& d, Slice<u8> buf, i16 limit, panic::Location loc) {
  check_decoded(d, loc);

  i32 k = estimator::estimate_scaling_factor(d.mant, d.exp);
  Big32x40 mant = Big32x40::from_u64(d.mant);
  Big32x40 scale = Big32x40::from_small(1);
  i32 twos = d.exp - k;
  if (k >= 0)
    scale.mul_pow5(static_cast<usize>(k));
  else
    mant.mul_pow5(static_cast<usize>(-k));
  if (twos < 0)
    scale.mul_pow2(static_cast<usize>(-twos));
  else
    mant.mul_pow2(static_cast<usize>(twos));

  // Correct the estimate against the value rounded to the last digit the
  // buffer can hold: a value just below 10^k that rounds up to it must
  // start at the higher exponent.
  {
    Big32x40 half_unit = scale;
    usize n = buf.len();
    // Below 2 x 8^n the half unit is zero, and it stays zero once it is:
    // long buffers need not divide a thousand digits' worth.
    if (half_unit.bit_length() <= 3 * n + 1) {
      half_unit = Big32x40();
    } else {
      while (n > 9 && !half_unit.is_zero()) {
        half_unit.div_rem_small_by<POW10[9]>();
        n -= 9;
      }
      divide_by_twopow10(half_unit, n);
    }
    if (sum(mant, half_unit) >= scale)
      ++k;
    else
      mant.mul_small(10);
  }

  usize len;
  if (k < limit)
    len = 0;
  else if (static_cast<usize>(k - limit) < buf.len())
    len = static_cast<usize>(k - limit);
  else
    len = buf.len();

  u8* out = buf.as_ptr();
  detail::Ratio r(scale, mant);
  for (usize i = 0; i < len; ++i) {
    if (r.mant_is_zero()) {
      // The value ends here: the rest is zeros, and nothing to round.
      for (usize j = i; j < len; ++j) out[j] = '0';
      return {Slice<const u8>(out, len), static_cast<i16>(k)};
    }
    out[i] = static_cast<u8>('0' + r.digit_times_ten());
  }

  // mant is ten times the remainder: compare it with half a unit. An exact
  // tie goes to the even digit, except with no digit before it, where it
  // rounds up.
  int order = r.compare_mant(5);
  if (order > 0 || (order == 0 && (len == 0 || (out[len - 1] & 1) == 1))) {
    Option<u8> extra = round_up(Slice<u8>(out, len));
    if (extra.is_some()) {
      ++k;
      if (k > limit && len < buf.len()) out[len++] = *extra;
    }
  }
  return {Slice<const u8>(out, len), static_cast<i16>(k)};
}

}  // namespace vesh::num::flt2dec::strategy::dragon
