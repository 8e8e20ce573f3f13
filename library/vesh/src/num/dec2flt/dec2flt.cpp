// Float parsing: the grammar, then a ladder of ever slower and surer steps.
//
// 1. The exact fast path: a significand below 2^53 (2^24) and a power of ten
//    that is exact as a float need one correctly rounded operation.
// 2. Eisel–Lemire: the first 19 significant digits times a 128-bit power of
//    ten, rounded when the product's error cannot change the result.
// 3. The exact step: the value against the midpoint between the two
//    candidates that step 2 leaves, as a ratio of big integers.
//
// Every step reads the digits at most a fixed number of times, so the cost
// is linear in the length of the text.

#include "vesh/num/dec2flt.hpp"

#include "lemire.hpp"
#include "parse_inline.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/num/bignum.hpp"
#include "vesh/num/dec2flt/algorithm.hpp"
#include "vesh/num/dec2flt/num.hpp"
#include "vesh/num/dec2flt/rawfp.hpp"

namespace vesh::num::dec2flt {

namespace {

using bignum::Big32x40;
using parse::Decimal;
using parse::ParseResult;

// The significant digits of a decimal: the digits from the first non-zero
// one to the end, split over the two runs. value = digits x 10^exp10.
struct Digits {
  Slice<const u8> integral;
  Slice<const u8> fractional;
  i64 exp10;
  usize len() const { return integral.len() + fractional.len(); }
  u8 at(usize i) const { return i < integral.len() ? integral.as_ptr()[i] : fractional.as_ptr()[i - integral.len()]; }
};

VORN_INLINE Digits significant(const Decimal& d) {
  const u8* ip = d.integral.as_ptr();
  usize in = d.integral.len();
  usize i = 0;
  while (i < in && ip[i] == '0') ++i;
  const u8* fp = d.fractional.as_ptr();
  usize fn = d.fractional.len();
  usize f = 0;
  if (i == in)
    while (f < fn && fp[f] == '0') ++f;
  return Digits{Slice<const u8>(ip + i, in - i), Slice<const u8>(fp + f, fn - f),
                d.exp - static_cast<i64>(fn)};
}

// Eight ASCII digits (the first in the lowest byte) as their value: pairs,
// then pairs of pairs, with two multiplications.
VORN_INLINE u64 eight_digit_value(u64 word) {
  word -= 0x3030303030303030ull;
  word = word * 10 + (word >> 8);
  constexpr u64 MASK = 0x000000FF000000FFull;
  constexpr u64 MUL1 = 100 + (1000000ull << 32);
  constexpr u64 MUL2 = 1 + (10000ull << 32);
  return (((word & MASK) * MUL1) + (((word >> 16) & MASK) * MUL2)) >> 32;
}

// Accumulates up to `room` digits of a run into w; returns how many it took.
VORN_INLINE usize accumulate(Slice<const u8> run, u64& w, usize room) {
  const u8* p = run.as_ptr();
  usize n = run.len() < room ? run.len() : room;
  usize i = 0;
  for (; i + 8 <= n; i += 8) {
    u64 word;
    __builtin_memcpy(&word, p + i, 8);
    w = w * 100000000 + eight_digit_value(word);
  }
  for (; i < n; ++i) w = w * 10 + static_cast<u64>(p[i] - '0');
  return n;
}

VORN_INLINE bool any_nonzero(const u8* p, usize n) {
  for (usize i = 0; i < n; ++i)
    if (p[i] != '0') return true;
  return false;
}

// Enough significant digits to decide any comparison with a midpoint
// between two floats: such a midpoint has at most 768 of them.
constexpr usize MAX_EXACT_DIGITS = 768;
// Room for the ratio of the exact step with that many digits: 2688 bits.
using BigExact = bignum::BigNum<u32, 84>;

// An integer value (no digit below the ones place, n digits, exponent
// e >= 0) rounded straight from its bits: the top SIG bits, and the bits
// below them against half of their last place. Below 10^327, which is all
// that reaches here, it fits 1280 bits.
template <class T>
u64 round_integer(const Digits& digits, i64 e) {
  using L = lemire::Limits<T>;
  Big32x40 x = num::digits_to_big<Big32x40>(digits.integral, digits.fractional);
  x.mul_pow5(static_cast<usize>(e)).mul_pow2(static_cast<usize>(e));
  usize p = x.bit_length();
  if (p > static_cast<usize>(L::MAX_LEAD) + 1) return L::INF_BITS;
  constexpr usize SIG = static_cast<usize>(L::SIG);
  usize start = p > SIG ? p - SIG : 0;
  u64 m = num::get_bits(x, start, p);
  auto order = num::compare_with_half_ulp(x, start);
  if (order > 0 || (order == 0 && (m & 1) != 0)) ++m;
  if (m == u64{1} << SIG) {
    m >>= 1;
    ++start;
  }
  // The leading bit's exponent; a mantissa short of SIG bits is exact.
  i64 lead = static_cast<i64>(start) + static_cast<i64>(64 - __builtin_clzll(m)) - 1;
  if (lead > L::MAX_LEAD) return L::INF_BITS;
  m <<= SIG - static_cast<usize>(64 - __builtin_clzll(m));
  return (static_cast<u64>(lead + L::MAX_LEAD - 1) << (SIG - 1)) + m;
}

// The exact step: `low` (a float's bits) or the next float up, whichever
// the value rounds to, from the value against their midpoint.
template <class T>
VORN_NOINLINE u64 refine(const Digits& digits, u64 low) {
  using L = lemire::Limits<T>;
  using R = rawfp::RawFloat<T>;
  // Integers below 10^327 need no ratio. (Longer digit runs with exponents
  // that make integers of them are infinite long before this.)
  if (digits.exp10 >= 0 && digits.len() <= MAX_EXACT_DIGITS) return round_integer<T>(digits, digits.exp10);
  // The midpoint between the largest finite value and infinity is where
  // rounding to infinity starts.
  if (low >= L::INF_BITS) low = L::INF_BITS - 1;
  u64 fraction = low & static_cast<u64>(R::FRACTION_MASK);
  u64 biased = low >> (L::SIG - 1);
  u64 m = biased == 0 ? fraction : fraction | (u64{1} << (L::SIG - 1));
  i64 k = biased == 0 ? L::MIN_LOW : static_cast<i64>(biased) + L::MIN_LOW - 1;
  // midpoint = (2m + 1) x 2^(k - 1)
  u64 h = 2 * m + 1;

  // Beyond 768 digits only whether any of the rest is non-zero matters: a
  // digit 1 after the first 768 stands for them.
  usize n = digits.len();
  usize take = n < MAX_EXACT_DIGITS ? n : MAX_EXACT_DIGITS;
  i64 e = digits.exp10 + static_cast<i64>(n - take);
  usize from_int = take < digits.integral.len() ? take : digits.integral.len();
  BigExact x = num::digits_to_big<BigExact>(Slice<const u8>(digits.integral.as_ptr(), from_int),
                                             Slice<const u8>(digits.fractional.as_ptr(), take - from_int));
  if (take < n) {
    bool rest = false;
    if (from_int < digits.integral.len())
      rest = any_nonzero(digits.integral.as_ptr() + from_int, digits.integral.len() - from_int) ||
             any_nonzero(digits.fractional.as_ptr(), digits.fractional.len());
    else
      rest = any_nonzero(digits.fractional.as_ptr() + (take - from_int), digits.fractional.len() - (take - from_int));
    if (rest) {
      x.mul_small(10);
      x.add_small(1);
      --e;
    }
  }
  BigExact y = BigExact::from_small(1);
  algorithm::make_ratio(x, y, e, k - 1);
  const u32 h_digits[2] = {static_cast<u32>(h), static_cast<u32>(h >> 32)};
  y.mul_digits(h_digits);
  auto order = x <=> y;
  if (order < 0) return low;
  if (order > 0) return low + 1;
  return (m & 1) == 0 ? low : low + 1;
}

// w x 10^q exactly (w below 10^19) by the exact fast path or Eisel–Lemire;
// None when the exact step must decide between `low` and the float above.
template <class T>
VORN_INLINE Option<u64> exact_or_lemire(u64 w, i64 q, u64& low) {
  using L = lemire::Limits<T>;
  using R = rawfp::RawFloat<T>;
  if (w <= (u64{1} << L::SIG)) {
    constexpr i64 MAX_EXACT = static_cast<i64>(R::MAX_EXACT_POW10);
    if (q >= -MAX_EXACT && q <= MAX_EXACT) {
      T v = R::from_int(w);
      v = q < 0 ? v / R::short_fast_pow10(static_cast<usize>(-q)) : v * R::short_fast_pow10(static_cast<usize>(q));
      return static_cast<u64>(R::to_bits(v));
    }
    // 1e25 is 1000 x 1e22: a small significand takes the surplus exactly.
    if (q > MAX_EXACT && q <= MAX_EXACT + L::SIG / 3) {
      u64 scaled;
      u64 p10 = 1;
      for (i64 i = MAX_EXACT; i < q; ++i) p10 *= 10;
      if (!__builtin_mul_overflow(w, p10, &scaled) && scaled <= (u64{1} << L::SIG)) {
        T v = R::from_int(scaled) * R::short_fast_pow10(static_cast<usize>(MAX_EXACT));
        return static_cast<u64>(R::to_bits(v));
      }
    }
  }
  if (w == 0 || q < table::MIN_Q_128) return u64{0};
  if (q > table::MAX_Q_128) return L::INF_BITS;
  return lemire::eisel_lemire<T>(w, static_cast<i32>(q), low);
}

// The magnitude of a valid decimal as T's bits.
template <class T>
VORN_INLINE u64 convert(const Decimal& decimal) {
  using L = lemire::Limits<T>;
  Digits digits = significant(decimal);
  usize n = digits.len();
  if (n == 0) return 0;

  // The first 19 significant digits fit 64 bits.
  u64 w = 0;
  usize taken = accumulate(digits.integral, w, 19);
  taken += accumulate(digits.fractional, w, 19 - taken);
  bool truncated = false;
  if (n > taken) {
    usize skip_int = taken < digits.integral.len() ? taken : digits.integral.len();
    truncated = any_nonzero(digits.integral.as_ptr() + skip_int, digits.integral.len() - skip_int) ||
                any_nonzero(digits.fractional.as_ptr() + (taken - skip_int),
                            digits.fractional.len() - (taken - skip_int));
  }
  // value = w x 10^q (exactly, unless truncated)
  i64 q = digits.exp10 + static_cast<i64>(n - taken);

  u64 low = 0;
  if (!truncated) {
    Option<u64> bits = exact_or_lemire<T>(w, q, low);
    if (VORN_LIKELY(bits.is_some())) return *bits;
    return refine<T>(digits, low);
  }
  if (q < table::MIN_Q_128) return 0;
  if (q > table::MAX_Q_128) return L::INF_BITS;
  // The true significand lies between w and w + 1.
  Option<u64> bits = lemire::eisel_lemire<T>(w, static_cast<i32>(q), low);
  u64 ignored;
  Option<u64> upper = lemire::eisel_lemire<T>(w + 1, static_cast<i32>(q), ignored);
  if (bits.is_some() && upper.is_some() && *bits == *upper) return *bits;
  return refine<T>(digits, low);
}

// Plain decimal text of at most 19 digits, read in one pass that checks
// the grammar and accumulates the significand together: most numbers
// written by programs. Anything else (a longer significand, an exponent of
// more than five digits, text outside the grammar, a value the fast steps
// cannot decide) returns false and takes the general path.
template <class T>
VORN_INLINE bool convert_short(str s, u64& bits) {
  using parse::detail::eight_digits;
  using parse::detail::is_digit;
  const u8* p = s.as_ptr();
  usize n = s.len();
  usize i = 0;
  u64 w = 0;
  while (n - i >= 8) {
    u64 word;
    __builtin_memcpy(&word, p + i, 8);
    if (!eight_digits(word)) break;
    w = w * 100000000 + eight_digit_value(word);
    i += 8;
  }
  while (i < n && is_digit(p[i])) w = w * 10 + static_cast<u64>(p[i++] - '0');
  usize total = i;
  usize frac_len = 0;
  if (i < n && p[i] == '.') {
    usize start = ++i;
    while (n - i >= 8) {
      u64 word;
      __builtin_memcpy(&word, p + i, 8);
      if (!eight_digits(word)) break;
      w = w * 100000000 + eight_digit_value(word);
      i += 8;
    }
    while (i < n && is_digit(p[i])) w = w * 10 + static_cast<u64>(p[i++] - '0');
    frac_len = i - start;
    total += frac_len;
  }
  // Beyond 19 digits w has wrapped; nothing is decided here then.
  if (total == 0 || total > 19) return false;
  i64 exp = 0;
  if (i < n && (p[i] | 0x20) == 'e') {
    ++i;
    bool negative = false;
    if (i < n && (p[i] == '-' || p[i] == '+')) negative = p[i++] == '-';
    usize start = i;
    while (i < n && is_digit(p[i]) && i - start < 5) exp = exp * 10 + (p[i++] - '0');
    if (i == start) return false;
    if (negative) exp = -exp;
  }
  if (i != n) return false;
  u64 low;
  Option<u64> r = exact_or_lemire<T>(w, exp - static_cast<i64>(frac_len), low);
  if (r.is_none()) return false;
  bits = *r;
  return true;
}

// Whether the digits before the exponent of valid text include a non-zero one.
bool nonzero_mantissa(str s) {
  for (u8 c : s) {
    if (c == 'e' || c == 'E') break;
    if (c >= '1' && c <= '9') return true;
  }
  return false;
}

template <class T>
VORN_INLINE Result<T, ParseFloatError> from_str_of(str s) {
  using R = rawfp::RawFloat<T>;
  using L = lemire::Limits<T>;
  using Bits = typename R::Bits;
  if (VORN_UNLIKELY(s.is_empty())) return Err(pfe_empty());
  auto [sign, rest] = extract_sign(s);
  u64 bits;
  u64 sign_bit = sign == parse::Sign::Negative ? u64{1} << (L::SIG - 1 + R::EXP_BITS) : 0;
  if (VORN_LIKELY(convert_short<T>(rest, bits))) return Ok(R::from_bits(static_cast<Bits>(bits | sign_bit)));
  ParseResult parsed = parse::detail::parse_decimal(rest);
  switch (parsed.kind) {
    case ParseResult::Kind::Valid:
      bits = convert<T>(parsed.decimal);
      break;
    case ParseResult::Kind::ShortcutToInf:
      // Zero times any power of ten is still zero.
      bits = nonzero_mantissa(rest) ? L::INF_BITS : 0;
      break;
    case ParseResult::Kind::ShortcutToZero:
      bits = 0;
      break;
    case ParseResult::Kind::Invalid:
    default:
      if (rest.eq_ignore_ascii_case("inf") || rest.eq_ignore_ascii_case("infinity")) {
        bits = L::INF_BITS;
      } else if (rest.eq_ignore_ascii_case("nan")) {
        // The quiet NaN with no payload.
        bits = L::INF_BITS | (u64{1} << (L::SIG - 2));
      } else {
        return Err(pfe_invalid());
      }
      break;
  }
  return Ok(R::from_bits(static_cast<Bits>(bits | sign_bit)));
}

}  // namespace

Result<f32, ParseFloatError> from_str_f32(str s) { return from_str_of<f32>(s); }
Result<f64, ParseFloatError> from_str_f64(str s) { return from_str_of<f64>(s); }

fmt::Result ParseFloatError::display(fmt::Formatter& f) const { return f.pad(description()); }

fmt::Result ParseFloatError::debug(fmt::Formatter& f) const {
  return f.debug_struct("ParseFloatError").field("kind", kind_).finish();
}

}  // namespace vesh::num::dec2flt

namespace vesh::fmt {

Result Debug<::vesh::num::dec2flt::FloatErrorKind>::fmt(::vesh::num::dec2flt::FloatErrorKind kind, Formatter& f) {
  return f.write_str(kind == ::vesh::num::dec2flt::FloatErrorKind::Empty ? "Empty" : "Invalid");
}

}  // namespace vesh::fmt
