// Grisu with its safety checks: round-and-weed for the shortest mode,
// possibly-round for the exact mode. Each gives up (None) wherever the
// error of the cached power could change the answer.

#include "vesh/num/flt2dec/strategy/grisu.hpp"

#include <cstring>

#include "vesh/fmt/num/digits.hpp"
#include "vesh/num/flt2dec/strategy/dragon.hpp"
#include "vesh/panicking.hpp"

#include "../arrange_inline.hpp"

namespace vesh::num::flt2dec::strategy::grisu {

namespace {

VORN_INLINE void require(bool condition, str message, panic::Location loc) {
  if (VORN_UNLIKELY(!condition)) panicking::panic(message, loc);
}

// What a strategy found: `len` digits at the start of the buffer with the
// exponent `exp`, or nothing (`ok` false), where it gives up. Eight bytes,
// so it comes back in a register; the public answers are built once, by
// the entry points.
struct Found {
  u32 len;
  i16 exp;
  bool ok;
};
constexpr Found GIVE_UP{0, 0, false};

VORN_INLINE Found found(usize len, i16 exp) { return {static_cast<u32>(len), exp, true}; }

constexpr u32 POW10_U32[10] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
// ceil(2^62 / 10^k): x / 10^k for x below 2^32 is (x * RECIPROCAL[k]) >> 62,
// as the rounding up adds less than x / 2^62 < 1 / 10^k. A multiplication
// instead of a hardware division on the way to every answer.
constexpr u64 RECIPROCAL_POW10[10] = {4611686018427387904u, 461168601842738791u, 46116860184273880u,
                                      4611686018427388u,    461168601842739u,    46116860184274u,
                                      4611686018428u,       461168601843u,       46116860185u,
                                      4611686019u};

VORN_INLINE u32 div_pow10(u32 x, u32 k) {
  return static_cast<u32>((static_cast<u128>(x) * RECIPROCAL_POW10[k]) >> 62);
}
constexpr u64 POW10_U64[20] = {1,
                               10,
                               100,
                               1000,
                               10000,
                               100000,
                               1000000,
                               10000000,
                               100000000,
                               1000000000,
                               10000000000,
                               100000000000,
                               1000000000000,
                               10000000000000,
                               100000000000000,
                               1000000000000000,
                               10000000000000000,
                               100000000000000000,
                               1000000000000000000,
                               10000000000000000000u};

// The n lowest decimal digits of v, leading zeros included, at out[0..n).
// Eight at a time from the end, the halves of each side by side.
VORN_INLINE void fixed_digits(u64 v, usize n, u8* out) {
  char* end = reinterpret_cast<char*>(out) + n;
  while (n > 8) {
    u64 q = v / 100000000;
    fmt::num::digits::eight(end - 8, static_cast<u32>(v - q * 100000000));
    v = q;
    end -= 8;
    n -= 8;
  }
  unsigned rest = static_cast<unsigned>(v);
  for (; n >= 2; n -= 2) {
    fmt::num::digits::pair(end - 2, rest % 100);
    rest /= 100;
    end -= 2;
  }
  if (n == 1) end[-1] = static_cast<char>('0' + rest % 10);
}

// The 8 digits of v < 10^8 as the bytes of a word, the first lowest.
VORN_INLINE u64 eight_digit_word(u32 v) {
  auto pair = [](u32 x) {
    u16 p;
    std::memcpy(&p, fmt::num::DEC_DIGITS_LUT + 2 * x, 2);
    return static_cast<u64>(p);
  };
  u32 high = v / 10000;
  u32 low = v - high * 10000;
  return pair(high / 100) | pair(high % 100) << 16 | pair(low / 100) << 32 | pair(low % 100) << 48;
}

// The 17 decimal digits of v < 10^17, leading zeros included, at out: one
// byte and two words, which the reader of the digits loads as they were
// stored (a load that spans several stores waits for all of them).
VORN_INLINE void seventeen_digits(u64 v, u8* out) {
  u64 top = v / 10000000000000000u;
  u64 low = v - top * 10000000000000000u;
  u64 mid = low / 100000000;
  u64 first = eight_digit_word(static_cast<u32>(mid));
  u64 second = eight_digit_word(static_cast<u32>(low - mid * 100000000));
  out[0] = static_cast<u8>('0' + top);
  std::memcpy(out + 1, &first, 8);
  std::memcpy(out + 9, &second, 8);
}

// The candidate buf[..len] has `remainder` left up to plus1 (in units where
// ten_kappa is the last digit's unit); move it towards v while that brings
// it closer, then accept it only when it is certainly the closest and
// certainly inside the interval.
VORN_INLINE Found round_and_weed(u8* buf, usize len, i16 exp, u64 remainder, u64 threshold, u64 plus1v,
                                 u64 ten_kappa, u64 ulp) {
  u64 plus1v_up = plus1v - ulp;
  u64 plus1v_down = plus1v + ulp;
  u64 plus1w = remainder;
  // The steps are counted and the digit changed once: no decision waits
  // for the digit's store.
  u32 steps = 0;
  while (plus1w < plus1v_up && threshold - plus1w >= ten_kappa &&
         (plus1w + ten_kappa < plus1v_up || plus1v_up - plus1w >= plus1w + ten_kappa - plus1v_up)) {
    ++steps;
    plus1w += ten_kappa;
  }
  buf[len - 1] = static_cast<u8>(buf[len - 1] - steps);
  // Had v been at the other end of its error range, the digit would still
  // move: which candidate is closest is not certain.
  if (plus1w < plus1v_down && threshold - plus1w >= ten_kappa &&
      (plus1w + ten_kappa < plus1v_down || plus1v_down - plus1w >= plus1w + ten_kappa - plus1v_down))
    return GIVE_UP;
  if (2 * ulp <= plus1w && plus1w <= threshold - 4 * ulp) return found(len, exp);
  return GIVE_UP;
}

// The same for a last digit of unit 2^e, as every fractional digit has.
// There the loop's three conditions come down to two bounds on the number
// of steps, each a shift: room below the candidate (threshold - plus1w at
// least one unit per step) and nearness to v (each step taken while
// plus1v_up - plus1w is at least half a unit). Random values move the
// candidate anywhere from zero to nine times, so counting the steps
// instead of taking them spares a mispredicted branch. The steps come back
// with the verdict, for the caller to take from the last digit before it
// stores the digits; they never exceed it (the candidate stays above the
// previous digit's cut, where the interval ended).
struct Weeded {
  u64 steps;
  bool ok;
};

VORN_INLINE Weeded weed_fraction(u64 remainder, u64 threshold, u64 plus1v, u32 e, u64 ulp) {
  u64 half = u64{1} << (e - 1);
  u64 plus1v_up = plus1v - ulp;
  u64 plus1v_down = plus1v + ulp;
  u64 plus1w = remainder;
  // Masks rather than conditions, which the compiler would make branches.
  u64 room = (threshold - plus1w) >> e;
  u64 gap = (plus1v_up - plus1w) & (u64{0} - static_cast<u64>(plus1v_up > plus1w));
  u64 near = (((gap - half) >> e) + 1) & (u64{0} - static_cast<u64>(gap >= half));
  u64 steps = room < near ? room : near;
  plus1w += steps << e;
  // Had v been at the other end of its error range, the digit would still
  // move: which candidate is closest is not certain.
  bool would_move = (plus1w < plus1v_down) & (threshold - plus1w >= (u64{1} << e)) &
                    (plus1v_down - plus1w >= half);
  bool inside = (2 * ulp <= plus1w) & (plus1w <= threshold - 4 * ulp);
  return {steps, !would_move && inside};
}

// The digits buf[..len] are v truncated; `remainder` is what was cut, in
// units where ten_kappa is the last digit's unit, uncertain by ulp. Rounds
// when the direction is certain.
VORN_INLINE Found possibly_round(u8* buf, usize buf_len, usize len, i16 exp, i16 limit, u64 remainder, u64 ten_kappa,
                                 u64 ulp) {
  if (ulp >= ten_kappa) return GIVE_UP;
  if (ten_kappa - ulp <= ulp) return GIVE_UP;
  // Certainly below the half: the digits stand.
  if (ten_kappa - remainder > remainder && ten_kappa - 2 * remainder >= 2 * ulp) return found(len, exp);
  // Certainly above the half: round up.
  if (remainder > ulp && ten_kappa - (remainder - ulp) <= remainder - ulp) {
    Option<u8> extra = inline_::round_up(Slice<u8>(buf, len));
    if (extra.is_some()) {
      ++exp;
      if (exp > limit && len < buf_len) buf[len++] = *extra;
    }
    return found(len, exp);
  }
  // Too close to the half (an exact tie among them) to tell.
  return GIVE_UP;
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

VORN_INLINE Found shortest_opt(const Decoded& d, Slice<u8> buf, panic::Location loc) {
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

  u32 max_kappa = max_pow10_no_more_than(plus1int).first;
  i16 exp = static_cast<i16>(max_kappa - minusk + 1);
  u64 delta1 = plus1 - minus1;
  u8* out = buf.as_ptr();

  // Integral digits: the digit count is found once what remains above
  // minus1 is below one unit of the current digit. What remains always
  // includes plus1frac, so with plus1frac below delta1 the number ends
  // among them, at the last one at the latest (nothing remains of the
  // integral part there).
  if (plus1frac < delta1) {
    u32 kappa = max_kappa;
    u32 remainder = plus1int;
    for (usize i = 0;;) {
      u32 q = div_pow10(remainder, kappa);
      u32 r = remainder - q * POW10_U32[kappa];
      out[i++] = static_cast<u8>('0' + q);
      u64 plus1rem = (static_cast<u64>(r) << e) + plus1frac;
      if (plus1rem < delta1) {
        u64 ten_kappa = static_cast<u64>(POW10_U32[kappa]) << e;
        return round_and_weed(out, i, exp, plus1rem, delta1, plus1 - v.f, ten_kappa, 1);
      }
      --kappa;
      remainder = r;
    }
  }

  // Otherwise every integral digit is written, then fractional ones. Digit
  // j of those is digit j of plus1frac / 2^e, and they end at the first j
  // where what remains, (plus1frac x 10^j) mod 2^e, is below delta1 x
  // 10^j (delta1 < 2^e here). That happens at the latest at the first J
  // with delta1 x 10^J >= 2^e; with N the first J digits and rest what
  // remains after them, it happens a digits earlier exactly when (N mod
  // 10^a) x 2^e + rest < delta1 x 10^J, below 10 x 2^e, so only when N
  // ends in zeros and then a digit small enough. One 128-bit product finds
  // it all.
  usize integral = static_cast<usize>(max_kappa) + 1;
  u64 threshold = delta1;
  u32 j = ((e - (64 - static_cast<u32>(__builtin_clzll(threshold)))) * 1233 >> 12) + 1;
  j += static_cast<u128>(threshold) * POW10_U64[j] < (u128{1} << e) ? 1 : 0;
  u128 scaled = static_cast<u128>(plus1frac) * POW10_U64[j];
  u64 rest = static_cast<u64>(scaled) & mask;
  u64 first = static_cast<u64>(scaled >> e);
  u64 limit = threshold * POW10_U64[j];
  // Whether the digits end one earlier is as likely as not; more than one
  // earlier (zeros before the last digit) is rare.
  u32 earlier = static_cast<u32>((first % 10 << e) + rest < limit);
  if (VORN_UNLIKELY(static_cast<bool>(earlier) & (first / 10 % 10 == 0)))
    for (u64 above = first / 10; earlier + 1 < j && above % 10 == 0; above /= 10) ++earlier;
  j -= earlier;
  scaled = static_cast<u128>(plus1frac) * POW10_U64[j];
  rest = static_cast<u64>(scaled) & mask;
  usize len = integral + j;
  u64 ulp = POW10_U64[j];
  Weeded weeded = weed_fraction(rest, threshold * ulp, (plus1 - v.f) * ulp, e, ulp);
  if (VORN_LIKELY(len <= MAX_SIG_DIGITS)) {
    // The first digits of the value in a 17-digit number, whatever their
    // count: written the same way every time, and the digits past `len`
    // are not part of the answer.
    usize frac_digits = MAX_SIG_DIGITS - integral;
    u64 head = static_cast<u64>((static_cast<u128>(plus1frac) * POW10_U64[frac_digits]) >> e);
    u64 digits = plus1int * POW10_U64[frac_digits] + head - weeded.steps * POW10_U64[MAX_SIG_DIGITS - len];
    seventeen_digits(digits, out);
  } else {
    if (VORN_UNLIKELY(len > buf.len())) panicking::panic_bounds_check(buf.len(), buf.len(), loc);
    fmt::num::digits::decimal(plus1int, reinterpret_cast<char*>(out) + integral);
    fixed_digits(static_cast<u64>(scaled >> e), j, out + integral);
    out[len - 1] = static_cast<u8>(out[len - 1] - weeded.steps);
  }
  return weeded.ok ? found(len, exp) : GIVE_UP;
}

// The exact mode, giving up wherever the cached power's error (one unit of
// the scaled value's integral part while the cut is among the integral
// digits) leaves the rounding uncertain.
VORN_INLINE Found exact_opt(const Decoded& d, Slice<u8> buf, i16 limit, panic::Location loc) {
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
  usize integral = static_cast<usize>(max_kappa) + 1;
  if (len <= integral) {
    // The cut is among the integral digits: they are the integral part
    // divided by the power of ten below the cut.
    u32 ten_kappa = POW10_U32[integral - len];
    u32 q = div_pow10(vint, static_cast<u32>(integral - len));
    u32 r = vint - q * ten_kappa;
    fmt::num::digits::decimal(q, reinterpret_cast<char*>(out) + len);
    return possibly_round(out, len, len, exp, limit, (static_cast<u64>(r) << e) + vfrac,
                          static_cast<u64>(ten_kappa) << e, err << e);
  }
  fmt::num::digits::decimal(vint, reinterpret_cast<char*>(out) + integral);

  // Fractional digits, while the error stays below half a unit: digit j
  // needs 10^(j-1) < 2^(e-1), so whether all are possible is known at
  // once, and then the fraction times 10^n holds them all.
  usize n = len - integral;
  if (n > 19 || POW10_U64[n - 1] >= (u64{1} << (e - 1))) return GIVE_UP;
  err = POW10_U64[n];
  u128 scaled = static_cast<u128>(vfrac) * err;
  fixed_digits(static_cast<u64>(scaled >> e), n, out + integral);
  return possibly_round(out, len, len, exp, limit, static_cast<u64>(scaled) & mask, u64{1} << e, err);
}

VORN_INLINE DigitsExp digits_exp(Slice<u8> buf, Found f) { return {Slice<const u8>(buf.as_ptr(), f.len), f.exp}; }

}  // namespace

Option<DigitsExp> format_shortest_opt(const Decoded& d, Slice<u8> buf, panic::Location loc) {
  Found f = shortest_opt(d, buf, loc);
  if (!f.ok) return None;
  return digits_exp(buf, f);
}

Option<DigitsExp> format_exact_opt(const Decoded& d, Slice<u8> buf, i16 limit, panic::Location loc) {
  Found f = exact_opt(d, buf, limit, loc);
  if (!f.ok) return None;
  return digits_exp(buf, f);
}

DigitsExp format_shortest(const Decoded& d, Slice<u8> buf) {
  Found f = shortest_opt(d, buf, panic::Location::caller());
  if (VORN_LIKELY(f.ok)) return digits_exp(buf, f);
  return dragon::format_shortest(d, buf);
}

DigitsExp format_exact(const Decoded& d, Slice<u8> buf, i16 limit) {
  Found f = exact_opt(d, buf, limit, panic::Location::caller());
  if (VORN_LIKELY(f.ok)) return digits_exp(buf, f);
  return dragon::format_exact(d, buf, limit);
}

}  // namespace vesh::num::flt2dec::strategy::grisu
