/*
 * Checks the conversion of floats to decimal digits from the bottom up: the wide-mantissa
 * arithmetic, decoding into a mantissa with its rounding interval, digit generation, and the
 * layout of digits into text parts. A value passes through decode, then a digit strategy that
 * fills a caller's buffer, then a function that arranges the digits as parts, which are written
 * out last. Digits and parts are slices into buffers the caller owns, so a result has to be read
 * before its buffer is reused. Grisu may give up on a value, and Dragon's answer is the reference
 * for both.
 */
#include "vesh/num/flt2dec.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "panic_message.hpp"
#include "random_scale.hpp"
#include "vesh/num/diy_float.hpp"
#include "vesh/num/flt2dec/estimator.hpp"
#include "vesh/num/flt2dec/strategy/dragon.hpp"
#include "vesh/num/flt2dec/strategy/grisu.hpp"

using namespace vesh;
using namespace vesh::num::flt2dec;
namespace grisu = strategy::grisu;
namespace dragon = strategy::dragon;
using num::diy_float::Fp;
using test_support::panic_message;

namespace {

// The lowest i16, far below any digit position of an f64, so only the buffer length cuts the
// digits.
constexpr i16 NO_LIMIT = -32768;

// The sign is dropped, and the result means something only for finite nonzero values, since zero,
// infinity and NaN carry no interval.
Decoded decoded(f64 v) { return decoder::decode(v).second.decoded; }
Decoded decoded(f32 v) { return decoder::decode(v).second.decoded; }

std::string text(Slice<const u8> d) { return std::string(reinterpret_cast<const char*>(d.as_ptr()), d.len()); }

// Stands for 0.digits x 10^exp, so 1.0 is ("1", 1) and 0.1 is ("1", 0). The digits are an owned
// copy that outlives the buffer they were generated in.
struct Digits {
  std::string digits;
  int exp;
  bool operator==(const Digits&) const = default;
};
// Lets a failed EXPECT_EQ print the digits and the exponent instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Digits& d) { return os << '(' << d.digits << ", " << d.exp << ')'; }

template <class T>
Digits shortest(T v) {
  // d points into this local array, so text(d) has to copy it before the function returns.
  u8 buf[MAX_SIG_DIGITS];
  auto [d, e] = grisu::format_shortest(decoded(v), buf);
  return {text(d), e};
}
// n is the length of the slice and therefore the largest digit count, and it must not exceed the
// 1024 bytes of buf. limit is the power of ten at which digits stop: 0 keeps the units and drops
// all fractional digits.
Digits exact(f64 v, usize n, i16 limit) {
  u8 buf[1024];
  auto [d, e] = grisu::format_exact(decoded(v), Slice<u8>(buf, n), limit);
  return {text(d), e};
}

std::string render(const Formatted& f) {
  char out[2048];
  Option<usize> n = f.write(Slice<u8>(reinterpret_cast<u8*>(out), sizeof out));
  return n.is_some() ? std::string(out, *n) : "<too long>";
}

f64 from_bits(u64 b) {
  f64 v;
  std::memcpy(&v, &b, 8);
  return v;
}

}  // namespace

TEST(Fp, MulRoundsHalfUpAndNormalizes) {
  Fp one{u64{1} << 63, -63};
  // The product keeps the upper 64 bits and adds 64 to the exponent: 2^63 x 2^63 = 2^126 becomes
  // 2^62 with exponent -63 - 63 + 64 = -62. The result is therefore not normalized.
  EXPECT_EQ(one.mul(one), (Fp{u64{1} << 62, -62}));
  // The low half 2^63 exactly: rounds up.
  EXPECT_EQ((Fp{0x8000000000000001, 0}.mul(Fp{0x8000000000000000, 0})), (Fp{0x4000000000000001, 64}));
  EXPECT_EQ((Fp{1, 0}.normalize()), (Fp{u64{1} << 63, -63}));
  EXPECT_EQ((Fp{3, 0}.normalize_to(-2)), (Fp{12, -2}));
  // Normalizing only shifts left, so it can lower the exponent but never raise it from 0 to 1.
  EXPECT_EQ(panic_message([] { (void)Fp{3, 0}.normalize_to(1); }), "assertion failed: edelta >= 0");
  // The top bit is already set, so one more shift would lose it. Only the start of the message is
  // compared.
  EXPECT_NE(panic_message([] { (void)Fp{u64{1} << 63, 0}.normalize_to(-1); }).find("assertion failed: `(left == right)`"),
            std::string::npos);
}

TEST(Decode, IntervalsOfEveryKindOfValue) {
  EXPECT_EQ(decoder::decode(0.0).second, FullDecoded::zero());
  EXPECT_TRUE(decoder::decode(-0.0).first);
  EXPECT_EQ(decoder::decode(INFINITY).second, FullDecoded::infinite());
  EXPECT_EQ(decoder::decode(NAN).second, FullDecoded::nan());
  // 1.0 is a power of two: the lower neighbour is half as far.
  EXPECT_EQ(decoded(1.0), (Decoded{u64{1} << 54, 1, 2, -54, true}));
  // The fields are mantissa, distance down, distance up, exponent, and whether the interval ends
  // count. The ends are the midpoints to the neighbours, which round to the even mantissa; this
  // mantissa is odd, so they are excluded.
  EXPECT_EQ(decoded(from_bits(0x3FF0000000000001)), (Decoded{((u64{1} << 52) + 1) * 2, 1, 1, -53, false}));
  EXPECT_EQ(decoded(5e-324), (Decoded{2, 1, 1, -1075, false}));
  EXPECT_EQ(decoded(1e-323), (Decoded{4, 1, 1, -1075, true}));
  EXPECT_EQ(decoded(1.0f), (Decoded{u64{1} << 25, 1, 2, -25, true}));
}

TEST(DetermineSign, EveryModeAndKind) {
  struct Case {
    Sign sign;
    FullDecoded full;
    bool negative;
    const char* want;
  };
  FullDecoded finite = FullDecoded::finite(decoded(1.0));
  // The Raw modes keep the minus of a negative zero and the others do not. The Plus modes write
  // "+" where no minus is due, and NaN gets no sign in the mode tried here.
  const Case cases[] = {
      {Sign::MinusPlus, FullDecoded::nan(), true, ""},  {Sign::Minus, FullDecoded::zero(), true, ""},
      {Sign::MinusRaw, FullDecoded::zero(), true, "-"}, {Sign::MinusPlus, FullDecoded::zero(), true, "+"},
      {Sign::MinusPlusRaw, FullDecoded::zero(), true, "-"}, {Sign::MinusPlusRaw, FullDecoded::zero(), false, "+"},
      {Sign::Minus, finite, false, ""},                  {Sign::MinusRaw, FullDecoded::infinite(), true, "-"},
      {Sign::MinusPlus, finite, false, "+"},             {Sign::MinusPlusRaw, finite, true, "-"},
  };
  for (const Case& c : cases) EXPECT_EQ(determine_sign(c.sign, c.full, c.negative), str(c.want)) << c.want;
}

TEST(RoundUp, CarriesThroughNines) {
  u8 a[] = {'1', '9', '9'};
  EXPECT_TRUE(round_up(a).is_none());
  EXPECT_EQ(text(Slice<const u8>(a, 3)), "200");
  u8 b[] = {'9', '9'};
  // All nines become a one and zeros of the same length, and the digit returned is the one to
  // append: "10" and '0' make 100. The caller has to raise its exponent to match.
  EXPECT_EQ(round_up(b), Option<u8>(u8{'0'}));
  EXPECT_EQ(text(Slice<const u8>(b, 2)), "10");
  // With no digits there is nothing to carry into, so the whole result is the returned '1'.
  EXPECT_EQ(round_up(Slice<u8>()), Option<u8>(u8{'1'}));
}

TEST(Estimator, ExactOrOneTooSmall) {
  EXPECT_EQ(estimator::estimate_scaling_factor(1, 0), 0);
  std::mt19937_64 rng(5);
  for (long i = 0; i < test_support::random_cases(100'000); ++i) {
    // The shift leaves mantissas of many lengths, and the low bit is forced on because zero has no
    // logarithm.
    u64 mant = (rng() >> (rng() % 60)) | 1;
    i16 exp = static_cast<i16>(static_cast<int>(rng() % 2000) - 1100);
    // The true k: the least k with mant x 2^exp <= 10^k.
    long double v = std::ldexp(static_cast<long double>(mant), exp);
    // v can be as small as 2^-1100, below the smallest f64, which is why it is held as a long
    // double.
    int k = static_cast<int>(std::ceil(std::log10(v)));
    i16 estimate = estimator::estimate_scaling_factor(mant, exp);
    // An estimate one too large is accepted only when v is exactly 10^k.
    EXPECT_TRUE(estimate == k || estimate == k - 1 || (estimate == k + 1 && std::pow(10.0L, k) == v))
        << mant << " " << exp;
  }
}

TEST(Grisu, CachedPowersCoverEveryScaledExponent) {
  // The entry is 10^12 shifted left by 24 bits until its top bit is set, which the exponent -24
  // undoes.
  EXPECT_EQ(grisu::CACHED_POW10[40].f, 0xE8D4A51000000000u);
  EXPECT_EQ(grisu::CACHED_POW10[40].e, -24);
  EXPECT_EQ(grisu::CACHED_POW10[40].k, 12);
  // The range covers the exponents of f64 values once their mantissa is shifted up to 64 bits,
  // from the smallest subnormal to the largest finite value. Multiplying adds 64, so a power
  // between alpha and gamma puts the product's exponent between -60 and -32.
  for (int e = -1137; e <= 960; ++e) {
    i16 alpha = static_cast<i16>(-124 - e);
    i16 gamma = static_cast<i16>(-96 - e);
    auto [k, p] = grisu::cached_power(alpha, gamma);
    EXPECT_GE(p.e, alpha) << e;
    EXPECT_LE(p.e, gamma) << e;
  }
  // Zero has no power of ten below it and still yields 10^0, so a caller gets a usable divisor.
  EXPECT_EQ(grisu::max_pow10_no_more_than(0), (std::pair<u8, u32>{0, 1}));
  EXPECT_EQ(grisu::max_pow10_no_more_than(999), (std::pair<u8, u32>{2, 100}));
  EXPECT_EQ(grisu::max_pow10_no_more_than(4294967295u), (std::pair<u8, u32>{9, 1000000000}));
}

TEST(Dragon, MulPow10UsesEveryTable) {
  // The exponents sit on both sides of the powers of two up to 256. The largest product, 7 x
  // 10^380, needs 1266 bits and just fits the 1280 of forty 32-bit digits.
  for (usize n : {0, 1, 7, 8, 9, 15, 16, 31, 32, 63, 64, 127, 128, 255, 256, 300, 380}) {
    num::bignum::Big32x40 by_table = num::bignum::Big32x40::from_small(7);
    dragon::mul_pow10(by_table, n);
    num::bignum::Big32x40 by_tens = num::bignum::Big32x40::from_small(7);
    for (usize i = 0; i < n; ++i) by_tens.mul_small(10);
    EXPECT_EQ(by_table, by_tens) << n;
  }
}

TEST(Shortest, DigitsOfTheEdgeCases) {
  EXPECT_EQ(shortest(0.1), (Digits{"1", 0}));
  EXPECT_EQ(shortest(1.0), (Digits{"1", 1}));
  EXPECT_EQ(shortest(5e-324), (Digits{"5", -323}));
  EXPECT_EQ(shortest(1.7976931348623157e308), (Digits{"17976931348623157", 309}));
  // Three times the smallest subnormal is about 1.48e-323. One digit is not enough, since 1e-323
  // reads back as twice the smallest, so the answer is 0.15 x 10^-322.
  EXPECT_EQ(shortest(from_bits(3)), (Digits{"15", -322}));
  // The interval is that of an f32; the same value widened to f64 would need many more digits.
  EXPECT_EQ(shortest(0.3f), (Digits{"3", 0}));
  EXPECT_EQ(shortest(2.2250738585072014e-308), (Digits{"22250738585072014", -307}));
}

TEST(Exact, DigitsLimitsAndTheTieRule) {
  EXPECT_EQ(exact(0.125, 3, NO_LIMIT), (Digits{"125", 0}));
  EXPECT_EQ(exact(2.0 / 3.0, 3, NO_LIMIT), (Digits{"667", 0}));
  // Rounding 999 up carries out of the top, so the digits stay three long and the exponent grows
  // from 3 to 4: 0.100 x 10^4.
  EXPECT_EQ(exact(999.5, 3, NO_LIMIT), (Digits{"100", 4}));
  EXPECT_EQ(exact(2.5, 1024, 0), (Digits{"2", 1}));
  EXPECT_EQ(exact(1.5, 1024, 0), (Digits{"2", 1}));
  // An exact tie with no digit before the cut rounds up.
  EXPECT_EQ(exact(0.5, 1024, 0), (Digits{"1", 1}));
  EXPECT_EQ(exact(0.4, 1024, 0), (Digits{"", 0}));
  // The whole expansion, then zeros: 5e-324 has 751 significant digits.
  Digits tiny = exact(5e-324, 1024, NO_LIMIT);
  EXPECT_EQ(tiny.digits.size(), 1024u);
  EXPECT_EQ(tiny.digits.substr(0, 6), "494065");
  EXPECT_EQ(tiny.digits.find_last_not_of('0'), 750u);
}

// Where Grisu answers it must agree with Dragon; where it gives up, Dragon
// decides. Random bit patterns and random precisions reach both.
TEST(Strategies, GrisuAgreesWithDragon) {
  std::mt19937_64 rng(17);
  int gave_up_shortest = 0, gave_up_exact = 0;
  for (long i = 0; i < test_support::random_cases(100'000); ++i) {
    f64 v = from_bits(rng());
    // Zero, infinities and NaN have no digits to generate.
    if (!std::isfinite(v) || v == 0) continue;
    Decoded d = decoded(v);
    u8 a[1024], b[1024];
    // The two strategies write to separate buffers, because both results are slices that must stay
    // intact until they are compared.
    Option<DigitsExp> fast = grisu::format_shortest_opt(d, Slice<u8>(a, MAX_SIG_DIGITS));
    auto slow = dragon::format_shortest(d, Slice<u8>(b, MAX_SIG_DIGITS));
    if (fast.is_some())
      EXPECT_EQ((Digits{text(fast->first), fast->second}), (Digits{text(slow.first), slow.second})) << v;
    else
      ++gave_up_shortest;
    usize n = 1 + rng() % 30;
    i16 limit = rng() % 2 ? NO_LIMIT : static_cast<i16>(static_cast<int>(rng() % 700) - 350);
    Option<DigitsExp> fast_exact = grisu::format_exact_opt(d, Slice<u8>(a, n), limit);
    auto slow_exact = dragon::format_exact(d, Slice<u8>(b, n), limit);
    if (fast_exact.is_some())
      EXPECT_EQ((Digits{text(fast_exact->first), fast_exact->second}),
                (Digits{text(slow_exact.first), slow_exact.second}))
          << v << " " << n << " " << limit;
    else
      ++gave_up_exact;
    // The strategy handed to the formatter answers as Dragon does.
    auto chosen = grisu::format_exact(d, Slice<u8>(a, n), limit);
    EXPECT_EQ((Digits{text(chosen.first), chosen.second}), (Digits{text(slow_exact.first), slow_exact.second}));
  }
  // The random values must reach the fallback as well, or the agreement above would say nothing
  // about it.
  EXPECT_GT(gave_up_shortest, 0);
  EXPECT_GT(gave_up_exact, 0);
}

TEST(Arrange, DecimalNotation) {
  Part parts[4];
  struct Case {
    const char* digits;
    i16 exp;
    usize frac;
    const char* want;
  };
  // exp places the point and frac is a minimum, not a cut: "123" with exp 5 and frac 2 is 123, two
  // zeros up to the point, then two more after it, while frac 0 leaves 1.23 whole.
  const Case cases[] = {
      {"123", 0, 0, "0.123"},  {"123", -2, 0, "0.00123"}, {"123", -2, 7, "0.0012300"}, {"123", 1, 0, "1.23"},
      {"123", 2, 4, "12.3000"}, {"123", 3, 0, "123"},      {"123", 5, 2, "12300.00"},
      {"1", 22, 0, "1000000000000000000000"},
  };
  for (const Case& c : cases) {
    Slice<const u8> d(reinterpret_cast<const u8*>(c.digits), std::strlen(c.digits));
    EXPECT_EQ(render(Formatted{"", digits_to_dec_str(d, c.exp, c.frac, parts)}), c.want);
  }
}

TEST(Arrange, ExponentNotation) {
  Part parts[6];
  struct Case {
    const char* digits;
    i16 exp;
    usize min;
    bool upper;
    const char* want;
  };
  // The printed exponent is exp - 1, because one digit moves in front of the point: 0.12345 x 10^4
  // is 1.2345e3. min counts significant digits, so "1" with min 3 becomes 1.00e0.
  const Case cases[] = {
      {"12345", 4, 0, false, "1.2345e3"}, {"12", -3, 0, false, "1.2e-4"}, {"1", -6, 0, true, "1E-7"},
      {"1", 1, 3, false, "1.00e0"},       {"15", 1, 1, false, "1.5e0"},   {"1", 309, 0, false, "1e308"},
  };
  for (const Case& c : cases) {
    Slice<const u8> d(reinterpret_cast<const u8*>(c.digits), std::strlen(c.digits));
    EXPECT_EQ(render(Formatted{"", digits_to_exp_str(d, c.exp, c.min, c.upper, parts)}), c.want);
  }
}

TEST(Arrange, ZeroRunsStayParts) {
  u8 buf[1024];
  Part parts[4];
  // 0.1 has 55 significant digits; the buffer holds at most 63 of its
  // digits, and the other fractional zeros are one part.
  Formatted f = to_exact_fixed_str(grisu::format_exact, 0.1, Sign::Minus, 1000, buf, parts);
  ASSERT_EQ(f.parts.len(), 4u);
  // The decoded exponent of 0.1 is -57, which gives 21 + (57 x 12 >> 4) = 63 digits. The zero part
  // supplies the remaining 937 of the 1000.
  EXPECT_EQ(f.parts.as_ptr()[2].len(), estimate_max_buf_len(decoded(0.1).exp));
  EXPECT_EQ(f.parts.as_ptr()[3].kind(), Part::Kind::Zero);
  EXPECT_EQ(f.len(), 1002u);
  EXPECT_EQ(render(f).substr(0, 20), "0.100000000000000005");
}

TEST(Arrange, PreconditionsPanicWithTheirMessages) {
  u8 buf[1024];
  Part parts[6];
  const u8 zero_first[] = {'0', '1'};
  EXPECT_EQ(panic_message([&] { digits_to_dec_str(Slice<const u8>(), 0, 0, parts); }),
            "assertion failed: !buf.is_empty()");
  // The exponent counts from the first digit, so a leading zero would misstate the magnitude.
  EXPECT_EQ(panic_message([&] { digits_to_exp_str(zero_first, 0, 0, false, parts); }),
            "assertion failed: buf[0] > b'0'");
  EXPECT_EQ(panic_message([&] { to_shortest_str(grisu::format_shortest, 1.0, Sign::Minus, 0, buf, Slice<Part>(parts, 3)); }),
            "assertion failed: parts.len() >= 4");
  EXPECT_EQ(panic_message([&] { to_shortest_exp_str(grisu::format_shortest, 1.0, Sign::Minus, {0, 0}, false, buf, Slice<Part>(parts, 5)); }),
            "assertion failed: parts.len() >= 6");
  EXPECT_EQ(panic_message([&] { to_shortest_str(grisu::format_shortest, 1.0, Sign::Minus, 0, Slice<u8>(buf, 16), parts); }),
            "assertion failed: buf.len() >= MAX_SIG_DIGITS");
  EXPECT_EQ(panic_message([&] { to_shortest_exp_str(grisu::format_shortest, 1.0, Sign::Minus, {1, 0}, false, buf, parts); }),
            "assertion failed: dec_bounds.0 <= dec_bounds.1");
  EXPECT_EQ(panic_message([&] { to_exact_exp_str(grisu::format_exact, 1.0, Sign::Minus, 0, false, buf, parts); }),
            "assertion failed: ndigits > 0");
  // A buffer may be shorter than the requested digits if it holds the estimated maximum for the
  // value; 20 bytes is less than either.
  EXPECT_EQ(panic_message([&] { to_exact_exp_str(grisu::format_exact, 1.0, Sign::Minus, 30, false, Slice<u8>(buf, 20), parts); }),
            "assertion failed: buf.len() >= ndigits || buf.len() >= maxlen");
  EXPECT_EQ(panic_message([&] { to_exact_fixed_str(grisu::format_exact, 1.0, Sign::Minus, 3, Slice<u8>(buf, 20), parts); }),
            "assertion failed: buf.len() >= maxlen");
  // The cases from here on hand the strategies intervals built by hand, since the precondition
  // concerns the decoded fields rather than a float.
  Decoded bad{0, 1, 1, 0, true};
  EXPECT_EQ(panic_message([&] { (void)grisu::format_shortest_opt(bad, buf); }), "assertion failed: d.mant > 0");
  Decoded wide{u64{1} << 61, 1, 1, 0, true};
  EXPECT_EQ(panic_message([&] { (void)grisu::format_shortest_opt(wide, buf); }),
            "assertion failed: d.mant + d.plus < (1 << 61)");
  EXPECT_EQ(panic_message([&] { (void)grisu::format_exact_opt(wide, buf, 0); }),
            "assertion failed: d.mant < (1 << 61)");
  // minus exceeds the mantissa, so the lower end of the interval would fall below zero.
  EXPECT_EQ(panic_message([&] { (void)dragon::format_exact(Decoded{5, 6, 1, 0, true}, buf, 0); }),
            "assertion failed: d.mant.checked_sub(d.minus).is_some()");
}

TEST(Arrange, EstimateMaxBufLenBoundsEveryF64) {
  EXPECT_EQ(estimate_max_buf_len(0), 21u);
  // 1075 x 12 = 12900, shifted right by 4 is 806, and 21 more makes 827, so a 1024-byte buffer
  // holds the digits of the smallest subnormal.
  EXPECT_EQ(estimate_max_buf_len(-1075), 21u + ((1075u * 12) >> 4));
  EXPECT_LT(estimate_max_buf_len(-1075), 1024u);
  EXPECT_LT(estimate_max_buf_len(971), 1024u);
}
