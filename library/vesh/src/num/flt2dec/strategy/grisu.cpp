// Grisu with its safety checks: round-and-weed for the shortest mode,
// possibly-round for the exact mode. Each gives up (None) wherever the
// error of the cached power could change the answer.

#include "vesh/num/flt2dec/strategy/grisu.hpp"

#include "vesh/fmt/num/digits.hpp"
#include "vesh/num/flt2dec/strategy/dragon.hpp"
#include "vesh/panicking.hpp"

namespace vesh::num::flt2dec::strategy::grisu {

namespace {

VORN_INLINE void require(bool condition, str message, panic::Location loc) {
  if (VORN_UNLIKELY(!condition)) panicking::panic(message, loc);
}

VORN_INLINE DigitsExp digits_exp(const u8* buf, usize len, i16 exp) { return {Slice<const u8>(buf, len), exp}; }

// remainder / ten_kappa for the powers of ten below 2^32. A division by a
// constant is a multiplication, far cheaper than the division by a
// variable that each integral digit would otherwise cost.
VORN_INLINE u32 div_pow10(u32 remainder, u32 kappa) {
  switch (kappa) {
    case 0:
      return remainder;
    case 1:
      return remainder / 10u;
    case 2:
      return remainder / 100u;
    case 3:
      return remainder / 1000u;
    case 4:
      return remainder / 10000u;
    case 5:
      return remainder / 100000u;
    case 6:
      return remainder / 1000000u;
    case 7:
      return remainder / 10000000u;
    case 8:
      return remainder / 100000000u;
    default:
      return remainder / 1000000000u;
  }
}

constexpr u32 POW10_U32[10] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

// The candidate buf[..len] has `remainder` left up to plus1 (in units where
// ten_kappa is the last digit's unit); move it towards v while that brings
// it closer, then accept it only when it is certainly the closest and
// certainly inside the interval.
// Returns whether the digits are accepted; the Option is built by the
// caller, so no answer travels through memory.
VORN_INLINE bool weed(u8* buf, usize len, u64 remainder, u64 threshold, u64 plus1v, u64 ten_kappa, u64 ulp) {
  u64 plus1v_up = plus1v - ulp;
  u64 plus1v_down = plus1v + ulp;
  u64 plus1w = remainder;
  u8& last = buf[len - 1];
  while (plus1w < plus1v_up && threshold - plus1w >= ten_kappa &&
         (plus1w + ten_kappa < plus1v_up || plus1v_up - plus1w >= plus1w + ten_kappa - plus1v_up)) {
    last = static_cast<u8>(last - 1);
    plus1w += ten_kappa;
  }
  // Had v been at the other end of its error range, the digit would still
  // move: which candidate is closest is not certain.
  if (plus1w < plus1v_down && threshold - plus1w >= ten_kappa &&
      (plus1w + ten_kappa < plus1v_down || plus1v_down - plus1w >= plus1w + ten_kappa - plus1v_down))
    return false;
  return 2 * ulp <= plus1w && plus1w <= threshold - 4 * ulp;
}

VORN_INLINE Option<DigitsExp> round_and_weed(u8* buf, usize len, i16 exp, u64 remainder, u64 threshold, u64 plus1v,
                                             u64 ten_kappa, u64 ulp) {
  if (weed(buf, len, remainder, threshold, plus1v, ten_kappa, ulp)) return digits_exp(buf, len, exp);
  return None;
}

// The digits buf[..len] are v truncated; `remainder` is what was cut, in
// units where ten_kappa is the last digit's unit, uncertain by ulp. Rounds
// when the direction is certain.
VORN_INLINE Option<DigitsExp> possibly_round(u8* buf, usize buf_len, usize len, i16 exp, i16 limit, u64 remainder,
                                             u64 ten_kappa, u64 ulp) {
  if (ulp >= ten_kappa) return None;
  if (ten_kappa - ulp <= ulp) return None;
  // Certainly below the half: the digits stand.
  if (ten_kappa - remainder > remainder && ten_kappa - 2 * remainder >= 2 * ulp) return digits_exp(buf, len, exp);
  // Certainly above the half: round up.
  if (remainder > ulp && ten_kappa - (remainder - ulp) <= remainder - ulp) {
    Option<u8> extra = round_up(Slice<u8>(buf, len));
    if (extra.is_some()) {
      ++exp;
      if (exp > limit && len < buf_len) buf[len++] = *extra;
    }
    return digits_exp(buf, len, exp);
  }
  // Too close to the half (an exact tie among them) to tell.
  return None;
}

}  // namespace

std::pair<i16, Fp> cached_power(i16 alpha, i16 gamma) {
  constexpr i32 OFFSET = -CACHED_POW10_FIRST_E;
  constexpr i32 RANGE = CACHED_POW10_LAST_E - CACHED_POW10_FIRST_E;
  constexpr i32 LAST = static_cast<i32>(CACHED_POW10_LEN) - 1;
  i32 idx = ((static_cast<i32>(gamma) + OFFSET) * LAST) / RANGE;
  const CachedPower& p = CACHED_POW10[idx];
  (void)alpha;
  return {p.k, Fp{p.f, p.e}};
}

namespace {

VORN_INLINE Option<DigitsExp> shortest_opt(const Decoded& d, Slice<u8> buf, panic::Location loc) {
  require(d.mant > 0, "assertion failed: d.mant > 0", loc);
  require(d.minus > 0, "assertion failed: d.minus > 0", loc);
  require(d.plus > 0, "assertion failed: d.plus > 0", loc);
  require(d.mant + d.plus >= d.mant, "assertion failed: d.mant.checked_add(d.plus).is_some()", loc);
  require(d.mant >= d.minus, "assertion failed: d.mant.checked_sub(d.minus).is_some()", loc);
  require(buf.len() >= MAX_SIG_DIGITS, "assertion failed: buf.len() >= MAX_SIG_DIGITS", loc);
  require(d.mant + d.plus < (u64{1} << 61), "assertion failed: d.mant + d.plus < (1 << 61)", loc);

  Fp plus = Fp{d.mant + d.plus, d.exp}.normalize();
  // Both share plus's exponent; neither loses a bit, as plus is the largest.
  Fp minus = Fp{(d.mant - d.minus) << (d.exp - plus.e), plus.e};
  Fp v = Fp{d.mant << (d.exp - plus.e), plus.e};

  auto [minusk, cached] = cached_power(static_cast<i16>(ALPHA - plus.e - 64), static_cast<i16>(GAMMA - plus.e - 64));
  plus = plus.mul(cached);
  minus = minus.mul(cached);
  v = v.mul(cached);

  // Each product is within 1 ulp; widen the interval by that. It may then
  // hold values that do not round to v: round-and-weed checks the answer.
  u64 plus1 = plus.f + 1;
  u64 minus1 = minus.f - 1;
  u32 e = static_cast<u32>(-plus.e);
  u64 mask = (u64{1} << e) - 1;
  u32 plus1int = static_cast<u32>(plus1 >> e);
  u64 plus1frac = plus1 & mask;

  auto [max_kappa, max_ten_kappa] = max_pow10_no_more_than(plus1int);
  i16 exp = static_cast<i16>(max_kappa - minusk + 1);
  u64 delta1 = plus1 - minus1;
  u8* out = buf.as_ptr();
  usize i = 0;

  // Integral digits: the digit count is found once what remains above
  // minus1 is below one unit of the current digit.
  if (plus1frac >= delta1) {
    // What remains always includes plus1frac, so no integral digit can
    // end the number: all of them are written at once.
    fmt::num::digits::decimal(plus1int, reinterpret_cast<char*>(out) + max_kappa + 1);
    i = static_cast<usize>(max_kappa) + 1;
  } else {
    u32 kappa = max_kappa;
    u32 remainder = plus1int;
    for (;;) {
      u32 q = div_pow10(remainder, kappa);
      u32 r = remainder - q * POW10_U32[kappa];
      out[i++] = static_cast<u8>('0' + q);
      u64 plus1rem = (static_cast<u64>(r) << e) + plus1frac;
      if (plus1rem < delta1) {
        u64 ten_kappa = static_cast<u64>(POW10_U32[kappa]) << e;
        return round_and_weed(out, i, exp, plus1rem, delta1, plus1 - v.f, ten_kappa, 1);
      }
      if (i > max_kappa) break;
      --kappa;
      remainder = r;
    }
  }
  (void)max_ten_kappa;

  // Fractional digits, scaling the error by ten with each.
  u64 frac = plus1frac;
  u64 threshold = delta1 & mask;
  u64 ulp = 1;
  for (;;) {
    frac *= 10;
    threshold *= 10;
    ulp *= 10;
    u8 q = static_cast<u8>(frac >> e);
    frac &= mask;
    if (VORN_UNLIKELY(i >= buf.len())) panicking::panic_bounds_check(i, buf.len(), loc);
    out[i++] = static_cast<u8>('0' + q);
    if (frac < threshold) {
      u64 ten_kappa = u64{1} << e;
      return round_and_weed(out, i, exp, frac, threshold, (plus1 - v.f) * ulp, ten_kappa, ulp);
    }
  }
}

}  // namespace

Option<DigitsExp> format_shortest_opt(const Decoded& d, Slice<u8> buf, panic::Location loc) {
  return shortest_opt(d, buf, loc);
}

namespace {

// The exact mode. With `tight` false it gives up exactly where the method
// has always given up. With `tight` true a cut within the integral digits
// is judged with the real error of the scaled value, one unit of its last
// bit, rather than one unit of the integral part: the answer is the same
// whenever both decide, and far fewer values are left to Dragon.
template <bool tight>
VORN_INLINE Option<DigitsExp> exact_opt(const Decoded& d, Slice<u8> buf, i16 limit, panic::Location loc) {
  require(d.mant > 0, "assertion failed: d.mant > 0", loc);
  require(d.mant < (u64{1} << 61), "assertion failed: d.mant < (1 << 61)", loc);
  require(!buf.is_empty(), "assertion failed: !buf.is_empty()", loc);

  Fp v = Fp{d.mant, d.exp}.normalize();
  auto [minusk, cached] = cached_power(static_cast<i16>(ALPHA - v.e - 64), static_cast<i16>(GAMMA - v.e - 64));
  v = v.mul(cached);

  u32 e = static_cast<u32>(-v.e);
  u64 mask = (u64{1} << e) - 1;
  u32 vint = static_cast<u32>(v.f >> e);
  u64 vfrac = v.f & mask;
  // The scaled value is within 1 ulp of the truth.
  u64 err = 1;
  auto [max_kappa, max_ten_kappa] = max_pow10_no_more_than(vint);
  i16 exp = static_cast<i16>(max_kappa - minusk + 1);
  u8* out = buf.as_ptr();

  if (exp <= limit) {
    // No digit can be produced; only the rounding of the whole value to
    // 10^limit remains. ten_kappa would overflow ten times larger, so the
    // value and its error are divided by ten instead.
    return possibly_round(out, buf.len(), 0, exp, limit, v.f / 10, static_cast<u64>(max_ten_kappa) << e, err << e);
  }

  // The buffer stops at the requested position, so rounding happens once.
  usize len = static_cast<usize>(static_cast<i32>(exp) - limit) < buf.len()
                  ? static_cast<usize>(static_cast<i32>(exp) - limit)
                  : buf.len();
  usize i = 0;
  u32 kappa = max_kappa;
  u32 remainder = vint;
  for (;;) {
    u32 q = div_pow10(remainder, kappa);
    u32 r = remainder - q * POW10_U32[kappa];
    out[i++] = static_cast<u8>('0' + q);
    if (i == len) {
      u64 vrem = (static_cast<u64>(r) << e) + vfrac;
      return possibly_round(out, len, len, exp, limit, vrem, static_cast<u64>(POW10_U32[kappa]) << e,
                            tight ? err : err << e);
    }
    if (i > max_kappa) break;
    --kappa;
    remainder = r;
  }

  // Fractional digits, while the error stays below half a unit.
  u64 frac = vfrac;
  u64 maxerr = u64{1} << (e - 1);
  while (err < maxerr) {
    frac *= 10;
    err *= 10;
    u8 q = static_cast<u8>(frac >> e);
    frac &= mask;
    out[i++] = static_cast<u8>('0' + q);
    if (i == len) return possibly_round(out, len, len, exp, limit, frac, u64{1} << e, err);
  }
  return None;
}

}  // namespace

Option<DigitsExp> format_exact_opt(const Decoded& d, Slice<u8> buf, i16 limit, panic::Location loc) {
  return exact_opt<false>(d, buf, limit, loc);
}

DigitsExp format_shortest(const Decoded& d, Slice<u8> buf) {
  Option<DigitsExp> fast = shortest_opt(d, buf, panic::Location::caller());
  if (VORN_LIKELY(fast.is_some())) return *fast;
  return dragon::format_shortest(d, buf);
}

DigitsExp format_exact(const Decoded& d, Slice<u8> buf, i16 limit) {
  Option<DigitsExp> fast = exact_opt<true>(d, buf, limit, panic::Location::caller());
  if (VORN_LIKELY(fast.is_some())) return *fast;
  return dragon::format_exact(d, buf, limit);
}

}  // namespace vesh::num::flt2dec::strategy::grisu
