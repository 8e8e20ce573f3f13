// Dragon: digit generation by exact big-integer arithmetic. mant / scale is
// the value divided by a power of ten; each step takes one digit off the
// front. Digits come from subtracting 8, 4, 2 and 1 times the scale, which
// is cheaper than a big division.
//
// The powers of two that 2^exp and 10^k share are left out of both mant
// and scale: every test below compares ratios, or an integer against a
// ratio, so the digits are the same, and the numbers a third shorter.

#include "vesh/num/flt2dec/strategy/dragon.hpp"

#include "vesh/num/flt2dec/estimator.hpp"
#include "vesh/panicking.hpp"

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

// The digit mant / scale (below 10) and mant reduced to the remainder.
VORN_INLINE u8 next_digit(Big32x40& mant, const Big32x40& scale, const Big32x40& scale2, const Big32x40& scale4,
                          const Big32x40& scale8) {
  u8 d = 0;
  if (mant >= scale8) {
    mant.sub(scale8);
    d += 8;
  }
  if (mant >= scale4) {
    mant.sub(scale4);
    d += 4;
  }
  if (mant >= scale2) {
    mant.sub(scale2);
    d += 2;
  }
  if (mant >= scale) {
    mant.sub(scale);
    d += 1;
  }
  return d;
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

  Big32x40 scale2 = scale;
  scale2.mul_pow2(1);
  Big32x40 scale4 = scale;
  scale4.mul_pow2(2);
  Big32x40 scale8 = scale;
  scale8.mul_pow2(3);

  u8* out = buf.as_ptr();
  usize i = 0;
  bool down;
  bool up;
  for (;;) {
    u8 digit = next_digit(mant, scale, scale2, scale4, scale8);
    if (VORN_UNLIKELY(i >= buf.len())) panicking::panic_bounds_check(i, buf.len(), loc);
    out[i++] = static_cast<u8>('0' + digit);
    // Stop once the digits so far, rounded down or up, lie in the interval.
    down = below(mant, minus);
    up = below(scale, sum(mant, plus));
    if (down || up) break;
    mant.mul_small(10);
    minus.mul_small(10);
    plus.mul_small(10);
  }

  // Round up when only rounding up stays inside, or when both do and the
  // remainder is at least half (so an exact half rounds up).
  if (up) {
    Big32x40 twice = mant;
    twice.mul_pow2(1);
    if (!down || twice >= scale) {
      Option<u8> extra = round_up(Slice<u8>(out, i));
      if (extra.is_some()) {
        if (VORN_UNLIKELY(i >= buf.len())) panicking::panic_bounds_check(i, buf.len(), loc);
        out[i++] = *extra;
        ++k;
      }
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
    while (n > 9) {
      half_unit.div_rem_small_by<POW10[9]>();
      n -= 9;
    }
    divide_by_twopow10(half_unit, n);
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
  if (len > 0) {
    Big32x40 scale2 = scale;
    scale2.mul_pow2(1);
    Big32x40 scale4 = scale;
    scale4.mul_pow2(2);
    Big32x40 scale8 = scale;
    scale8.mul_pow2(3);
    for (usize i = 0; i < len; ++i) {
      if (mant.is_zero()) {
        // The value ends here: the rest is zeros, and nothing to round.
        for (usize j = i; j < len; ++j) out[j] = '0';
        return {Slice<const u8>(out, len), static_cast<i16>(k)};
      }
      out[i] = static_cast<u8>('0' + next_digit(mant, scale, scale2, scale4, scale8));
      mant.mul_small(10);
    }
  }

  // mant is ten times the remainder: compare it with half a unit. An exact
  // tie goes to the even digit, except with no digit before it, where it
  // rounds up.
  Big32x40 five_scale = scale;
  five_scale.mul_small(5);
  auto order = mant <=> five_scale;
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
