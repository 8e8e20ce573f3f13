// Integer, bool, character and float parsing through vesh::parse and
// from_str_radix, and the building blocks of float parsing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "panic_message.hpp"
#include "test_sink.hpp"
#include "pilv/fmt/format.hpp"
#include "vesh/num/dec2flt.hpp"
#include "vesh/num/dec2flt/algorithm.hpp"
#include "vesh/num/dec2flt/num.hpp"
#include "vesh/num/dec2flt/rawfp.hpp"
#include "vesh/num/from_str_radix.hpp"
#include "vesh/num/nonzero.hpp"
#include "vesh/str.hpp"

using namespace vesh;
using namespace vesh::literals;
using num::IntErrorKind;
using num::bignum::Big32x40;
using num::dec2flt::FloatErrorKind;
using num::dec2flt::parse::ParseResult;
using test_support::panic_message;

namespace {

template <class T>
std::string debug(const T& v) {
  return test_support::format_with<fmt::Debug>(v, [](fmt::Formatter&) {});
}
// Display with width 6, then a bar: the messages are padded.
template <class T>
std::string display(const T& v) {
  // Every message is longer than six characters, so the width adds nothing, and the bar would
  // expose any trailing space.
  return test_support::format_with<fmt::Display>(v, [](fmt::Formatter& f) { f.set_width(usize{6}); }) + "|";
}

// "ok:<value>" or "err:<kind>", for tables.
template <class T>
std::string outcome(str s, u32 radix = 10) {
  auto r = num::from_str_radix<T>(s, radix);
  // std::to_string widens u8 and i8 to int, so they print as numbers and not as characters. It has
  // no overload for the 128-bit types, which are therefore compared directly.
  if (r.is_ok()) return "ok:" + std::to_string(r.unwrap());
  return "err:" + debug(r.unwrap_err().kind());
}

// Comparing bits tells -0.0 from 0.0, which == treats as equal.
u64 bits(f64 v) {
  u64 b;
  std::memcpy(&b, &v, 8);
  return b;
}
u32 bits(f32 v) {
  u32 b;
  std::memcpy(&b, &v, 4);
  return b;
}

}  // namespace

TEST(IntParse, SignsDigitsAndRanges) {
  EXPECT_EQ(outcome<i32>(""), "err:Empty");
  EXPECT_EQ(outcome<i32>("+"), "err:Empty");
  EXPECT_EQ(outcome<i32>("-"), "err:Empty");
  EXPECT_EQ(outcome<u32>("+"), "err:Empty");
  // An unsigned type does not take '-' as a sign, so it is a bad digit even on its own, whereas a
  // lone '+' is a sign with nothing after it.
  EXPECT_EQ(outcome<u32>("-"), "err:InvalidDigit");
  EXPECT_EQ(outcome<u8>("-0"), "err:InvalidDigit");
  EXPECT_EQ(outcome<i32>("+5"), "ok:5");
  // The lowest value has no positive counterpart in i8, so building 128 first and negating it
  // would overflow.
  EXPECT_EQ(outcome<i8>("-128"), "ok:-128");
  EXPECT_EQ(outcome<i8>("127"), "ok:127");
  EXPECT_EQ(outcome<i8>("128"), "err:Overflow");
  EXPECT_EQ(outcome<i8>("-129"), "err:Underflow");
  EXPECT_EQ(outcome<u8>("256"), "err:Overflow");
  // Leading zeros leave the running value at 0, so the length of the text alone never causes an
  // overflow.
  EXPECT_EQ(outcome<u8>("000000000000000255"), "ok:255");
  EXPECT_EQ(outcome<u64>("18446744073709551615"), "ok:18446744073709551615");
  EXPECT_EQ(outcome<u64>("18446744073709551616"), "err:Overflow");
  EXPECT_EQ(outcome<i64>("-9223372036854775808"), "ok:-9223372036854775808");
  EXPECT_EQ(outcome<i64>("-9223372036854775809"), "err:Underflow");
  EXPECT_EQ(outcome<i32>(" 1"), "err:InvalidDigit");
  EXPECT_EQ(outcome<i32>("1 "), "err:InvalidDigit");
  EXPECT_EQ(outcome<i32>("1_000"), "err:InvalidDigit");
  EXPECT_EQ(outcome<i32>("--1"), "err:InvalidDigit");
  EXPECT_EQ(outcome<i32>("é"), "err:InvalidDigit");
  // Parsing stops at the overflow: the bad digit after it is never seen.
  EXPECT_EQ(outcome<u8>("999x"), "err:Overflow");
  // Here the bad digit comes before the value outgrows the type, so it decides the error.
  EXPECT_EQ(outcome<u8>("9x99"), "err:InvalidDigit");
}

TEST(IntParse, Radixes) {
  EXPECT_EQ(outcome<u32>("fF", 16), "ok:255");
  // No prefix is recognised: 'x' is read as a digit and is not one in base 16.
  EXPECT_EQ(outcome<u32>("0x10", 16), "err:InvalidDigit");
  EXPECT_EQ(outcome<u32>("z", 36), "ok:35");
  EXPECT_EQ(outcome<u32>("Z", 36), "ok:35");
  EXPECT_EQ(outcome<u32>("2", 2), "err:InvalidDigit");
  EXPECT_EQ(outcome<i8>("-10000000", 2), "ok:-128");
  EXPECT_EQ(outcome<u8>("a", 10), "err:InvalidDigit");
  // In ASCII '{' follows 'z' and '@' precedes 'A', so these are the nearest characters outside the
  // letter ranges.
  EXPECT_EQ(outcome<u16>("{", 36), "err:InvalidDigit");
  EXPECT_EQ(outcome<u16>("@", 36), "err:InvalidDigit");
  auto r = num::from_str_radix<u128>("ffffffffffffffffffffffffffffffff", 16);
  EXPECT_EQ(r.unwrap(), ~u128{0});
  // The lowest i128 is -2^127, written here through u128 because 2^127 itself does not fit the
  // signed type.
  EXPECT_EQ(num::from_str_radix<i128>("-170141183460469231731687303715884105728", 10).unwrap(),
            static_cast<i128>(u128{1} << 127));
  // A radix outside the range panics instead of returning an error, as it is a mistake of the
  // caller and not of the text.
  EXPECT_EQ(panic_message([] { (void)num::from_str_radix<int>("1", 37); }),
            "from_str_radix_int: must lie in the range `[2, 36]` - found 37");
  EXPECT_EQ(panic_message([] { (void)num::from_str_radix<int>("1", 1); }),
            "from_str_radix_int: must lie in the range `[2, 36]` - found 1");
}

TEST(IntParse, ErrorsPrintTheirMessagePadded) {
  using num::ParseIntError;
  EXPECT_EQ(display(ParseIntError(IntErrorKind::Empty)), "cannot parse integer from empty string|");
  EXPECT_EQ(display(ParseIntError(IntErrorKind::InvalidDigit)), "invalid digit found in string|");
  EXPECT_EQ(display(ParseIntError(IntErrorKind::Overflow)), "number too large to fit in target type|");
  EXPECT_EQ(display(ParseIntError(IntErrorKind::Underflow)), "number too small to fit in target type|");
  EXPECT_EQ(display(ParseIntError(IntErrorKind::Zero)), "number would be zero for non-zero type|");
  EXPECT_EQ(debug(ParseIntError(IntErrorKind::InvalidDigit)), "ParseIntError { kind: InvalidDigit }");
  EXPECT_EQ(display(num::TryFromIntError{}), "out of range integral type conversion attempted|");
  EXPECT_EQ(debug(num::TryFromIntError{}), "TryFromIntError(())");
  // The message has 38 characters, so a centred field of 35 neither pads nor cuts it.
  pilv::String padded = pilv::fmt::format("[{:^35}]"_f, ParseIntError(IntErrorKind::Empty));
  EXPECT_EQ(std::string(padded.as_str().data(), padded.len()), "[cannot parse integer from empty string]");
}

TEST(Parse, NonZeroBoolAndChar) {
  EXPECT_EQ(parse<num::NonZeroU8>("0").unwrap_err().kind(), IntErrorKind::Zero);
  // The zero test applies to the parsed value and not to the text, so "00" is refused too. Errors
  // of the integer itself, such as 300 for u8, keep their own kind.
  EXPECT_EQ(parse<num::NonZeroI32>("00").unwrap_err().kind(), IntErrorKind::Zero);
  EXPECT_EQ(parse<num::NonZeroI32>("-7").unwrap().get(), -7);
  EXPECT_EQ(parse<num::NonZeroU8>("300").unwrap_err().kind(), IntErrorKind::Overflow);
  EXPECT_EQ(debug(parse<num::NonZeroU16>("12").unwrap()), "12");

  EXPECT_TRUE(parse<bool>("true").unwrap());
  EXPECT_FALSE(str("false").parse<bool>().unwrap());
  // Only the exact lower-case words are accepted.
  auto not_bool = parse<bool>("True");
  EXPECT_EQ(display(not_bool.unwrap_err()), "provided string was not `true` or `false`|");
  EXPECT_EQ(debug(not_bool.unwrap_err()), "ParseBoolError { _priv: () }");
  EXPECT_EQ(str_::ParseBoolError::description(), str("failed to parse bool"));

  // Characters are counted, not bytes: this one takes two bytes in UTF-8 and the next takes four,
  // yet each is a single character.
  EXPECT_EQ(parse<char32_t>("é").unwrap(), U'é');
  EXPECT_EQ(parse<char32_t>("😀").unwrap(), U'😀');
  EXPECT_EQ(parse<char32_t>("").unwrap_err().kind(), char_::CharErrorKind::EmptyString);
  auto two = parse<char32_t>("ab");
  EXPECT_EQ(display(two.unwrap_err()), "too many characters in string|");
  EXPECT_EQ(debug(two.unwrap_err()), "ParseCharError { kind: TooManyChars }");
  EXPECT_EQ(display(parse<char32_t>("").unwrap_err()), "cannot parse char from empty string|");
  EXPECT_EQ(parse<char32_t>("éa").unwrap_err().kind(), char_::CharErrorKind::TooManyChars);
}

TEST(ParseDecimal, GrammarAndShortcuts) {
  using num::dec2flt::parse::parse_decimal;
  auto kind = [](str s) { return parse_decimal(s).kind; };
  // One digit on either side of the point is enough, and zeros in front of an exponent do not
  // count towards its size.
  for (const char* ok : {"1.", ".5", "1e5", "1.5E-3", "0", "00.00e+00", "1e00000000000000000000000000"})
    EXPECT_EQ(kind(ok), ParseResult::Kind::Valid) << ok;
  // "+1" is refused at this level although parse<f64> accepts "+1.5", so the sign has to be taken
  // off before parse_decimal is called.
  for (const char* bad : {"", ".", "e5", ".e1", "1e", "1e+", " 1", "1_0", "1.5.", "1e5x", "+1", "1.e", "--"})
    EXPECT_EQ(kind(bad), ParseResult::Kind::Invalid) << bad;
  // An exponent too long to be held as a number is settled by its sign alone, giving infinity or
  // zero. The 17-digit exponent further down is still read in full.
  EXPECT_EQ(kind("1e100000000000000000"), ParseResult::Kind::ShortcutToInf);
  EXPECT_EQ(kind("1e-100000000000000000"), ParseResult::Kind::ShortcutToZero);
  ParseResult five = parse_decimal("1e00000000000000000000005");
  ASSERT_EQ(five.kind, ParseResult::Kind::Valid);
  EXPECT_EQ(five.decimal.exp, 5);
  ParseResult seventeen = parse_decimal("2.5e-12345678901234567");
  EXPECT_EQ(seventeen.decimal.exp, -12345678901234567);
  // Digits are kept as written on both sides of the point: the trailing zero of "50" stays and the
  // exponent is not adjusted for it.
  EXPECT_EQ(debug(parse_decimal("12.50e-3").decimal), "Decimal { integral: \"12\", fractional: \"50\", exp: -3 }");
  EXPECT_EQ(num::dec2flt::parse::from_str_unchecked(Slice<const u8>(reinterpret_cast<const u8*>("12345678901234567"), 17)),
            12345678901234567u);
}

TEST(Dec2FltParts, BitsHalvesRatiosAndBounds) {
  using num::dec2flt::num::compare_with_half_ulp;
  using num::dec2flt::num::get_bits;
  // The second argument is the place of the lowest kept bit. With four bits below it, one unit is
  // 16 and the half is 8, so 8 is equal, 9 greater and 7 less.
  EXPECT_EQ(compare_with_half_ulp(Big32x40::from_small(0b1000), 4), std::strong_ordering::equal);
  EXPECT_EQ(compare_with_half_ulp(Big32x40::from_small(0b1001), 4), std::strong_ordering::greater);
  EXPECT_EQ(compare_with_half_ulp(Big32x40::from_small(0b0111), 4), std::strong_ordering::less);
  // Nothing lies below bit 0, so the part cut off is zero and less than half.
  EXPECT_EQ(compare_with_half_ulp(Big32x40::from_small(1), 0), std::strong_ordering::less);
  // The range includes its start and excludes its end: bits 8 to 23 drop the low 0x78 and keep
  // 0x3456.
  EXPECT_EQ(get_bits(Big32x40::from_u64(0xABCD'1234'5678), 8, 24), 0x3456u);
  EXPECT_EQ(panic_message([] { (void)get_bits(Big32x40::from_small(1), 0, 65); }), "assertion failed: end - start <= 64");
  EXPECT_EQ(num::dec2flt::num::to_u64(Big32x40::from_u64(0x1234'5678'9abc)), 0x1234'5678'9abcu);
  // A 64-bit value would fit a u64 but is refused, because the length must be strictly below 64.
  EXPECT_EQ(panic_message([] { (void)num::dec2flt::num::to_u64(Big32x40::from_u64(~u64{0})); }),
            "assertion failed: x.bit_length() < 64");

  // 2^65 - 1: the cut bit is an exact half, the top is odd, so it rounds up
  // and the carry renormalises.
  Big32x40 x = Big32x40::from_small(1);
  x.mul_pow2(65).sub(Big32x40::from_small(1));
  EXPECT_EQ(num::dec2flt::rawfp::big_to_fp(x), (num::diy_float::Fp{u64{1} << 63, 2}));
  // Zero has no top bit to normalize on.
  EXPECT_EQ(panic_message([] { (void)num::dec2flt::rawfp::big_to_fp(Big32x40()); }),
            "big_to_fp: unexpectedly, input is zero");

  // 15 x 10^-1 / 2^-2 = 6: x / y after the powers of two cancel.
  Big32x40 f = Big32x40::from_small(15), one = Big32x40::from_small(1);
  // Both numbers are changed in place, and only their ratio is meaningful afterwards. one no
  // longer holds 1, so six has to be copied from it after this call: f must equal 6 times the new
  // denominator.
  num::dec2flt::algorithm::make_ratio(f, one, -1, -2);
  Big32x40 six = one;
  six.mul_small(6);
  EXPECT_EQ(f, six);
  // -305 is the lowest exponent in the table, and the next one down panics below.
  EXPECT_EQ(num::dec2flt::algorithm::power_of_ten(-305).e, -1077);
  EXPECT_EQ(num::dec2flt::algorithm::power_of_ten(0), (num::diy_float::Fp{u64{1} << 63, -63}));
  EXPECT_EQ(panic_message([] { (void)num::dec2flt::algorithm::power_of_ten(-306); }),
            "assertion failed: e >= table::MIN_E");

  num::dec2flt::parse::Decimal d{Slice<const u8>(reinterpret_cast<const u8*>("12"), 2),
                                 Slice<const u8>(reinterpret_cast<const u8*>("345"), 3), 0};
  // The five digits of 12.345 and ten more from the exponent make 15. The negative exponent of the
  // same size is given 17 more, 32.
  EXPECT_EQ(num::dec2flt::bound_intermediate_digits(d, 10), 15u);
  EXPECT_EQ(num::dec2flt::bound_intermediate_digits(d, -10), 32u);
}

TEST(RawFloat, BitLevelViews) {
  using R = num::dec2flt::rawfp::RawFloat<f64>;
  using F = num::dec2flt::rawfp::RawFloat<f32>;
  using num::dec2flt::rawfp::FpCategory;
  EXPECT_EQ(R::classify(5e-324), FpCategory::Subnormal);
  EXPECT_EQ(R::classify(-0.0), FpCategory::Zero);
  EXPECT_EQ(R::classify(NAN), FpCategory::Nan);
  EXPECT_EQ(F::classify(-INFINITY), FpCategory::Infinite);
  EXPECT_EQ(F::classify(1.0f), FpCategory::Normal);
  EXPECT_EQ(R::integer_decode(1.0), (std::tuple<u64, i16, i8>{u64{1} << 52, -52, 1}));
  // A subnormal has no implicit leading bit, so its fraction 1 is doubled to share the exponent
  // formula of normal values: 2 x 2^-1075 is 2^-1074, the smallest subnormal.
  EXPECT_EQ(R::integer_decode(-5e-324), (std::tuple<u64, i16, i8>{2, -1075, -1}));
  EXPECT_EQ(F::unpack(0.5f), (num::dec2flt::rawfp::Unpacked(u64{1} << 23, -24)));
  EXPECT_EQ(debug(R::unpack(1.0)), "Unpacked { sig: 4503599627370496, k: -52 }");
  // 2^53 + 1 lies midway between 2^53 and 2^53 + 2, and the even mantissa belongs to the lower
  // one.
  EXPECT_EQ(R::from_int((u64{1} << 53) + 1), 9007199254740992.0);  // ties to even
  // 10^22 is the largest power of ten an f64 holds exactly, since 5^22 still fits 53 bits. For f32
  // the limit is 10^10, where 5^10 fits 24 bits.
  EXPECT_EQ(R::short_fast_pow10(22), 1e22);
  EXPECT_EQ(F::short_fast_pow10(10), 1e10f);
  EXPECT_EQ(R::to_bits(R::from_bits(0x7FF0000000000000)), 0x7FF0000000000000u);
}

TEST(FloatParse, ValuesWordsAndErrors) {
  struct Case {
    const char* text;
    f64 want;
  };
  // Several pairs straddle a rounding boundary, such as 1.7976931348623158e308, which still rounds
  // down to the largest double, and 1.7976931348623159e308, which becomes infinity. Inputs whose
  // value is zero keep their sign.
  const Case cases[] = {
      {"0", 0.0},
      {"-0", -0.0},
      {"+1.5", 1.5},
      {"1.", 1.0},
      {".5", 0.5},
      {"1e5", 1e5},
      {"1.5E-3", 1.5e-3},
      {"2.2250738585072011e-308", 2.2250738585072011e-308},
      {"4.9406564584124654e-324", 5e-324},
      {"2.4703282292062327e-324", 0.0},  // just below half the smallest subnormal
      {"2.4703282292062328e-324", 5e-324},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"1.7976931348623158e308", 1.7976931348623157e308},
      {"1.7976931348623159e308", INFINITY},
      {"9007199254740993", 9007199254740992.0},  // the tie goes to even
      {"9007199254740995", 9007199254740996.0},
      {"1e-400", 0.0},
      {"-1e400", -INFINITY},
      {"0e99999999999999999999999", 0.0},  // zero stays zero under any exponent
      {"-0.000e99999999999999999999", -0.0},
      {"1e99999999999999999999999", INFINITY},
      {"1e-99999999999999999999999", 0.0},
      {"inf", INFINITY},
      {"-Infinity", -INFINITY},
      {"+INF", INFINITY},
      {"iNfInItY", INFINITY},
  };
  for (const Case& c : cases) {
    auto r = parse<f64>(c.text);
    // Stops the test on an error, because unwrapping it below would panic.
    ASSERT_TRUE(r.is_ok()) << c.text;
    // The table holds both zeros, so the comparison is on bits.
    EXPECT_EQ(bits(r.unwrap()), bits(c.want)) << c.text;
  }
  // NaN is not equal to itself, so it is tested by class, and its sign separately.
  EXPECT_TRUE(std::isnan(parse<f64>("nan").unwrap()));
  EXPECT_TRUE(std::isnan(parse<f32>("NaN").unwrap()));
  EXPECT_TRUE(std::signbit(parse<f64>("-nan").unwrap()));
  EXPECT_EQ(parse<f32>("3.4028235e38").unwrap(), 3.4028235e38f);
  EXPECT_EQ(parse<f32>("3.40282356e38").unwrap(), 3.4028235e38f);
  // The midpoint between the largest f32 and 2^128 is about 3.402823568e38; the line above lies
  // just below it and this one just above.
  EXPECT_EQ(parse<f32>("3.40282357e38").unwrap(), INFINITY);
  EXPECT_EQ(parse<f32>("1e-46").unwrap(), 0.0f);
  EXPECT_EQ(bits(parse<f32>("1.4e-45").unwrap()), 1u);
  // 2^24 + 1 is midway between two f32 values and goes to the even one, 2^24.
  EXPECT_EQ(parse<f32>("16777217").unwrap(), 16777216.0f);

  EXPECT_EQ(parse<f64>("").unwrap_err().kind(), FloatErrorKind::Empty);
  // A lone sign is Invalid here, unlike the integer parser, which reports Empty. The words for
  // infinity and NaN must match the whole text after the sign, so a missing or extra letter fails.
  for (const char* bad : {"+", "-", ".", "e", "1e", "infinit", "infinityy", "nana", " 1", "1 ", "0x10", "1,5", "++1",
                          "in", "1e+", "1.5.2", "inf1", "-nan1"})
    EXPECT_EQ(parse<f64>(bad).unwrap_err().kind(), FloatErrorKind::Invalid) << bad;
  EXPECT_EQ(display(parse<f64>("").unwrap_err()), "cannot parse float from empty string|");
  EXPECT_EQ(display(parse<f64>("x").unwrap_err()), "invalid float literal|");
  EXPECT_EQ(debug(parse<f64>("x").unwrap_err()), "ParseFloatError { kind: Invalid }");
  EXPECT_EQ(num::dec2flt::pfe_empty(), num::dec2flt::ParseFloatError(FloatErrorKind::Empty));
  std::string nul("1\0", 2);
  // The length is passed explicitly, since a plain C string would end at the NUL and parse as a
  // good "1".
  EXPECT_EQ(parse<f64>(str(nul.data(), nul.size())).unwrap_err().kind(), FloatErrorKind::Invalid);
}

// Long inputs: the answer depends on a digit far down, and the time stays
// linear (a million digits, an exponent of ten thousand digits).
TEST(FloatParse, LongInputs) {
  // The midpoint between 1 and the next float up, exactly, then a 1 after
  // 800 more digits: just above the midpoint, so it rounds up.
  std::string half_up = "1.00000000000000011102230246251565404236316680908203125" + std::string(800, '0') + "1";
  // Only the last of more than 800 digits separates this from the tie below, so digits may not be
  // dropped without recording that a nonzero one was there.
  EXPECT_EQ(parse<f64>(str(half_up.data(), half_up.size())).unwrap(), 1.0000000000000002);
  std::string half = "1.00000000000000011102230246251565404236316680908203125" + std::string(800, '0');
  // Without the final 1 the value is an exact tie, and 1.0 has the even mantissa.
  EXPECT_EQ(parse<f64>(str(half.data(), half.size())).unwrap(), 1.0);  // the tie goes to even
  std::string million = "0." + std::string(1'000'000, '3');
  EXPECT_EQ(parse<f64>(str(million.data(), million.size())).unwrap(), 1.0 / 3);
  std::string big = std::string(400, '9') + "e-100";
  // 400 nines are 10^400 - 1, so the value is a hair under 10^300 and rounds to it. The integer
  // part alone exceeds every double, so it cannot be converted before the exponent is applied.
  EXPECT_EQ(parse<f64>(str(big.data(), big.size())).unwrap(), 1e300);
  std::string long_exp = "1e-" + std::string(10'000, '9');
  // The exponent is far too long for any integer type, and being negative it leads to zero.
  EXPECT_EQ(parse<f64>(str(long_exp.data(), long_exp.size())).unwrap(), 0.0);
  // The midpoint between the largest double and 2^1024, as an integer: the
  // tie goes to the even neighbour, which is infinity; one less rounds down.
  EXPECT_EQ(parse<f64>("179769313486231580793728971405303415079934132710037826936173778980444968292764750946649017977587207096330286416692887910946555547851940402630657488671505820681908902000708383676273854845817711531764475730270069855571366959622842914819860834936475292719074168444365510704342711559699508093042880177904174497792").unwrap(), INFINITY);
  // One less in the last of its 309 digits puts the value just below the midpoint, so the largest
  // double is nearer.
  EXPECT_EQ(parse<f64>("179769313486231580793728971405303415079934132710037826936173778980444968292764750946649017977587207096330286416692887910946555547851940402630657488671505820681908902000708383676273854845817711531764475730270069855571366959622842914819860834936475292719074168444365510704342711559699508093042880177904174497791").unwrap(), 1.7976931348623157e308);
  std::string zeros = std::string(100'000, '0') + "1.5";
  // Leading zeros add nothing to the value, however many there are, and must not count as
  // significant digits.
  EXPECT_EQ(parse<f64>(str(zeros.data(), zeros.size())).unwrap(), 1.5);
}
