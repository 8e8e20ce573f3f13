// Dragon: digit generation by exact big-integer arithmetic. mant / scale is
// the value divided by a power of ten; each step takes one digit off the
// front, by subtracting a multiple of the scale rather than by a big
// division. The numbers and their arithmetic are in dragon_ratio.hpp.

#include "vesh/num/flt2dec/strategy/dragon.hpp"

#include "vesh/num/flt2dec/estimator.hpp"
#include "vesh/panicking.hpp"

#include "../arrange_inline.hpp"
#include "dragon_ratio.hpp"

namespace vesh::num::flt2dec::strategy::dragon {

namespace {

using detail::Ratio;
using detail::Scaling;

VORN_INLINE void require(bool condition, str message, panic::Location loc) {
  if (VORN_UNLIKELY(!condition)) panicking::panic(message, loc);
}

void check_decoded(const Decoded& d, panic::Location loc) {
  require(d.mant > 0, "assertion failed: d.mant > 0", loc);
  require(d.minus > 0, "assertion failed: d.minus > 0", loc);
  require(d.plus > 0, "assertion failed: d.plus > 0", loc);
  require(d.mant + d.plus >= d.mant, "assertion failed: d.mant.checked_add(d.plus).is_some()", loc);
  require(d.mant >= d.minus, "assertion failed: d.mant.checked_sub(d.minus).is_some()", loc);
}

template <usize W>
DigitsExp shortest(const Decoded& d, const Scaling& s, i32 k, Slice<u8> buf, panic::Location loc) {
  Ratio<W> r(s, d.mant, loc);
  u64* mant = r.mant();
  u64 minus[Ratio<W>::LIMBS];
  u64 plus_limbs[Ratio<W>::LIMBS];
  r.load(d.minus, minus, loc);
  // The ends are mostly equally far away: then one number serves both.
  bool same_ends = d.minus == d.plus;
  u64* plus = minus;
  if (!same_ends) {
    plus = plus_limbs;
    r.load(d.plus, plus, loc);
  }
  // a < b, or a <= b when the interval's ends belong to the value: a
  // three-way comparison at most this.
  int below = d.inclusive ? 0 : -1;

  // The estimate may be one too small: then the upper end reaches the
  // scale already.
  if (r.compare_scale_with_mant_plus(plus) <= below) {
    ++k;
  } else {
    r.times_ten(mant);
    r.times_ten(minus);
    if (!same_ends) r.times_ten(plus);
  }

  u8* out = buf.as_ptr();
  usize i = 0;
  bool down;
  bool up;
  for (;;) {
    u8 digit = r.digit();
    if (VORN_UNLIKELY(i >= buf.len())) panicking::panic_bounds_check(i, buf.len(), loc);
    out[i++] = static_cast<u8>('0' + digit);
    // Stop once the digits so far, rounded down or up, lie in the interval.
    down = r.compare(mant, minus) <= below;
    up = r.compare_scale_with_mant_plus(plus) <= below;
    if (down || up) break;
    r.times_ten(mant);
    r.times_ten(minus);
    if (!same_ends) r.times_ten(plus);
  }

  // Round up when only rounding up stays inside, or when both do and the
  // remainder is at least half (so an exact half rounds up).
  if (up && (!down || r.compare_twice_mant_with_scale() >= 0)) {
    Option<u8> extra = inline_::round_up(Slice<u8>(out, i));
    if (extra.is_some()) {
      if (VORN_UNLIKELY(i >= buf.len())) panicking::panic_bounds_check(i, buf.len(), loc);
      out[i++] = *extra;
      ++k;
    }
  }
  return {Slice<const u8>(out, i), static_cast<i16>(k)};
}

template <usize W>
DigitsExp exact(const Decoded& d, const Scaling& s, i32 k, Slice<u8> buf, i16 limit, panic::Location loc) {
  Ratio<W> r(s, d.mant, loc);

  // Correct the estimate against the value rounded to the last digit the
  // buffer can hold: a value just below 10^k that rounds up to it must
  // start at the higher exponent.
  if (r.reaches_scale_within_half_unit(buf.len()))
    ++k;
  else
    r.times_ten(r.mant());

  usize len;
  if (k < limit)
    len = 0;
  else if (static_cast<usize>(k - limit) < buf.len())
    len = static_cast<usize>(k - limit);
  else
    len = buf.len();

  u8* out = buf.as_ptr();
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
    Option<u8> extra = inline_::round_up(Slice<u8>(out, len));
    if (extra.is_some()) {
      ++k;
      if (k > limit && len < buf.len()) out[len++] = *extra;
    }
  }
  return {Slice<const u8>(out, len), static_cast<i16>(k)};
}

}  // namespace

DigitsExp format_shortest(const Decoded& d, Slice<u8> buf, panic::Location loc) {
  check_decoded(d, loc);
  require(buf.len() >= MAX_SIG_DIGITS, "assertion failed: buf.len() >= MAX_SIG_DIGITS", loc);
  i32 k = estimator::estimate_scaling_factor(d.mant + d.plus, d.exp);
  Scaling s(d.exp, k, loc);
  // Everyday values fit one or two limbs, where fixed widths keep the
  // numbers in registers.
  switch (s.width) {
    case 1:
      return shortest<1>(d, s, k, buf, loc);
    case 2:
      return shortest<2>(d, s, k, buf, loc);
    default:
      return shortest<0>(d, s, k, buf, loc);
  }
}

DigitsExp format_exact(const Decoded& d, Slice<u8> buf, i16 limit, panic::Location loc) {
  check_decoded(d, loc);
  i32 k = estimator::estimate_scaling_factor(d.mant, d.exp);
  Scaling s(d.exp, k, loc);
  switch (s.width) {
    case 1:
      return exact<1>(d, s, k, buf, limit, loc);
    case 2:
      return exact<2>(d, s, k, buf, limit, loc);
    default:
      return exact<0>(d, s, k, buf, limit, loc);
  }
}

}  // namespace vesh::num::flt2dec::strategy::dragon
