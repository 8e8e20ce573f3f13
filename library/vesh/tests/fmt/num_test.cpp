/*
 * Checks the text that integers give in decimal, radix, exponent and Debug form. Most tests fill a
 * table of Case entries: run formats one value with the settings of an Opts, and check compares
 * the text got with the text wanted. The formatting happens while the table is built, so check
 * only compares strings. The last tests do without tables and call the formatters and digit
 * functions directly, to see that a sink's error comes back and that a digit beyond the base ends
 * the process.
 */
#include <gtest/gtest.h>

#include <string>

#include "test_sink.hpp"
#include "vesh/fmt/num.hpp"

using namespace vesh;
using fmt::rt::Alignment;

namespace {

// The formatter settings of one case, where a field left out keeps its plain default. Designated
// initialisers must follow the declaration order, so moving a field can break calls that name
// several, such as {.width = 4, .fill = U'é', .align = Alignment::Left}.
struct Opts {
  u32 flags = 0;
  Option<usize> width = None;
  Option<usize> precision = None;
  char32_t fill = U' ';
  // Unknown asks for no side, and numbers then go to the right: 42 in width 4 becomes two spaces
  // and 42.
  Alignment align = Alignment::Unknown;
};

// Trait is named at the call and T is deduced, so the exact type of the argument matters: i8(-1)
// gives ff in hex where the int -1 gives ffffffff.
template <template <class> class Trait, class T>
std::string run(T value, Opts o = {}) {
  return test_support::format_with<Trait>(value, [&](fmt::Formatter& f) {
    f.set_flags(o.flags);
    f.set_width(o.width);
    f.set_precision(o.precision);
    f.set_fill(o.fill);
    f.set_raw_align(o.align);
  });
}

struct Case {
  std::string got;
  std::string want;
};

// EXPECT_EQ, unlike ASSERT_EQ, lets the loop go on after a mismatch, so one run reports every
// wrong case. The trace counts cases from 0 in table order.
void check(const Case* cases, usize n) {
  for (usize i = 0; i < n; ++i) {
    SCOPED_TRACE("case " + std::to_string(i) + ", expecting " + cases[i].want);
    EXPECT_EQ(cases[i].got, cases[i].want);
  }
}
// Takes N from the array type so that no table has to state its size.
template <usize N>
void check(const Case (&cases)[N]) {
  check(cases, N);
}

constexpr u128 U128_MAX = ~u128{0};
// The shift is done unsigned, where bit 127 is an ordinary bit; the conversion then makes it the
// sign, giving -2^127.
constexpr i128 I128_MIN = static_cast<i128>(u128{1} << 127);

// Builds powers too large for integer literals. The exponent may go up to 38: 10^38 is below
// 2^128, about 3.4 * 10^38, while 10^39 would wrap round unnoticed. Zero or a negative exponent
// gives 1.
u128 pow10(int e) {
  u128 v = 1;
  while (e-- > 0) v *= 10;
  return v;
}

}  // namespace

// The least value of a signed type has no positive counterpart in that type, so negating it there
// would overflow. The 32-bit and 64-bit cases spell it as -max - 1 because the bare digits do not
// fit the type before the minus applies. The L and LL cases cover long and long long as such,
// since i64 can name only one of them.
TEST(IntDisplay, EveryWidthAndItsExtremes) {
  const Case cases[] = {
      {run<fmt::Display>(0), "0"},
      {run<fmt::Display>(i8(-128)), "-128"},
      {run<fmt::Display>(u8(255)), "255"},
      {run<fmt::Display>(i16(-32768)), "-32768"},
      {run<fmt::Display>(u16(65535)), "65535"},
      {run<fmt::Display>(i32(-2147483647 - 1)), "-2147483648"},
      {run<fmt::Display>(u32(4294967295u)), "4294967295"},
      {run<fmt::Display>(i64(-9223372036854775807ll - 1)), "-9223372036854775808"},
      {run<fmt::Display>(u64(18446744073709551615ull)), "18446744073709551615"},
      {run<fmt::Display>(-1L), "-1"},
      {run<fmt::Display>(-1LL), "-1"},
      {run<fmt::Display>(18446744073709551615ULL), "18446744073709551615"},
      {run<fmt::Display>(isize(-7)), "-7"},
      {run<fmt::Display>(usize(7)), "7"},
      {run<fmt::Display>(I128_MIN), "-170141183460469231731687303715884105728"},
      {run<fmt::Display>(U128_MAX), "340282366920938463463374607431768211455"},
      {run<fmt::Display>(i128(-1)), "-1"},
  };
  check(cases);
}

// The inner zeros matter in the larger cases. 10^20 + 1 splits into 10 and a low chunk worth 1,
// which must be printed as 19 digits with its leading zeros. 10^38 + 7 splits into 1, 0 and 7, so
// a middle chunk of zero must still give 19 zeros.
TEST(IntDisplay, DigitGroupBoundaries) {
  // The digits come in groups of eight while 64-bit values exceed 32 bits,
  // then eight, four, two and one or two; 128-bit values beyond 64 bits in
  // chunks of 19.
  const Case cases[] = {
      {run<fmt::Display>(9), "9"},           {run<fmt::Display>(10), "10"},
      {run<fmt::Display>(99), "99"},         {run<fmt::Display>(100), "100"},
      {run<fmt::Display>(999), "999"},       {run<fmt::Display>(1000), "1000"},
      {run<fmt::Display>(9999), "9999"},     {run<fmt::Display>(10000), "10000"},
      {run<fmt::Display>(u16(10000)), "10000"}, {run<fmt::Display>(u16(10001)), "10001"},
      {run<fmt::Display>(100000000u), "100000000"}, {run<fmt::Display>(1020304050607080900ull), "1020304050607080900"},
      {run<fmt::Display>(99999999u), "99999999"},   {run<fmt::Display>(4294967295ull), "4294967295"},
      {run<fmt::Display>(4294967296ull), "4294967296"},
      {run<fmt::Display>(pow10(38)), "100000000000000000000000000000000000000"},
      {run<fmt::Display>(pow10(38) - 1), std::string(38, '9')},
      {run<fmt::Display>(pow10(20) + 1), "100000000000000000001"},
      {run<fmt::Display>(pow10(19) - 1), "9999999999999999999"},
      {run<fmt::Display>(pow10(19)), "10000000000000000000"},
      {run<fmt::Display>(u128{1} << 64), "18446744073709551616"},
      {run<fmt::Display>(pow10(19) * pow10(19) + 7), "100000000000000000000000000000000000007"},
  };
  check(cases);
}

// Width counts characters, not bytes: é takes two bytes in UTF-8, yet 42 in width 4 gets two of
// them. Zero padding goes between sign and digits, so -42 in width 5 is -0042.
TEST(IntDisplay, SignAndPadding) {
  const Case cases[] = {
      {run<fmt::Display>(0, {.flags = fmt::SIGN_PLUS}), "+0"},
      {run<fmt::Display>(-3, {.flags = fmt::SIGN_PLUS}), "-3"},
      {run<fmt::Display>(5, {.flags = fmt::ALTERNATE}), "5"},
      {run<fmt::Display>(42, {.width = 4}), "  42"},
      {run<fmt::Display>(42, {.width = 4, .fill = U'é', .align = Alignment::Left}), "42éé"},
      {run<fmt::Display>(i8(-42), {.flags = fmt::SIGN_AWARE_ZERO_PAD, .width = 5}), "-0042"},
      {run<fmt::Display>(I128_MIN, {.width = 42}), "  -170141183460469231731687303715884105728"},
      // Integers take no precision.
      {run<fmt::Display>(12345, {.precision = 2}), "12345"},
  };
  check(cases);
}

// Negative values show their two's complement bits at the width of the type, with no minus sign.
// The prefix counts towards the width: 255 in width 6 is 0x, two zeros and ff. Three does not
// divide 128, so 2^128 - 1 in octal is 42 sevens after a leading 3 for the two bits left over.
TEST(IntRadix, BitPatternPrefixAndPadding) {
  const Case cases[] = {
      {run<fmt::LowerHex>(-1), "ffffffff"},
      {run<fmt::LowerHex>(-1, {.flags = fmt::ALTERNATE}), "0xffffffff"},
      {run<fmt::UpperHex>(-1, {.flags = fmt::ALTERNATE}), "0xFFFFFFFF"},
      {run<fmt::LowerHex>(i8(-1)), "ff"},
      {run<fmt::Binary>(5, {.flags = fmt::ALTERNATE}), "0b101"},
      {run<fmt::Octal>(8, {.flags = fmt::ALTERNATE}), "0o10"},
      {run<fmt::Binary>(0), "0"},
      {run<fmt::UpperHex>(0, {.flags = fmt::ALTERNATE}), "0x0"},
      {run<fmt::LowerHex>(255, {.flags = fmt::ALTERNATE | fmt::SIGN_AWARE_ZERO_PAD, .width = 6}), "0x00ff"},
      {run<fmt::LowerHex>(255, {.flags = fmt::SIGN_PLUS}), "+ff"},
      {run<fmt::Octal>(i64(-9223372036854775807ll - 1)), "1000000000000000000000"},
      {run<fmt::Binary>(i16(-32768)), "1000000000000000"},
      {run<fmt::Binary>(i128(-1)), std::string(128, '1')},
      {run<fmt::Octal>(U128_MAX), "3777777777777777777777777777777777777777777"},
      {run<fmt::UpperHex>(U128_MAX), "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
      {run<fmt::LowerHex>(u128{0xabcdef} << 100), "abcdef0000000000000000000000000"},
      // Digits are made eight at a time: the boundaries of the groups.
      {run<fmt::LowerHex>(0xfffffffful), "ffffffff"},
      {run<fmt::LowerHex>(0x100000000ul), "100000000"},
      {run<fmt::LowerHex>(u128{1} << 64), "10000000000000000"},
      {run<fmt::LowerHex>(0x0123456789abcdefull), "123456789abcdef"},
      {run<fmt::UpperHex>(u128{0xfedcba9876543210u} << 64 | 0x0f1e2d3c4b5a6978u), "FEDCBA98765432100F1E2D3C4B5A6978"},
      {run<fmt::UpperHex>(0xABCDEFul, {.width = 8, .fill = U'*', .align = Alignment::Center}), "*ABCDEF*"},
  };
  check(cases);
}

// Without a hex flag the text is decimal and ALTERNATE changes nothing. When both hex flags are
// set, lower case wins.
TEST(IntDebug, FollowsTheHexFlags) {
  const Case cases[] = {
      {run<fmt::Debug>(255, {.flags = fmt::DEBUG_LOWER_HEX}), "ff"},
      {run<fmt::Debug>(255, {.flags = fmt::DEBUG_UPPER_HEX}), "FF"},
      {run<fmt::Debug>(255, {.flags = fmt::DEBUG_LOWER_HEX | fmt::ALTERNATE}), "0xff"},
      {run<fmt::Debug>(255, {.flags = fmt::DEBUG_LOWER_HEX | fmt::DEBUG_UPPER_HEX}), "ff"},
      {run<fmt::Debug>(i8(-1), {.flags = fmt::DEBUG_UPPER_HEX}), "FF"},
      {run<fmt::Debug>(-255), "-255"},
      {run<fmt::Debug>(-255, {.flags = fmt::ALTERNATE}), "-255"},
  };
  check(cases);
}

// A tie rounds up even after an even digit: 1250 with one decimal is 1.25e3 and becomes 1.3e3,
// while 1249 gives 1.2e3. A carry out of the first digit raises the exponent: 999 with one decimal
// goes from 9.99e2 to 1.0e3. Without a precision trailing zeros are dropped; with one, zeros are
// added to reach it.
TEST(IntExp, DigitsRoundingAndCarry) {
  const Case cases[] = {
      {run<fmt::LowerExp>(0), "0e0"},
      {run<fmt::LowerExp>(7), "7e0"},
      {run<fmt::LowerExp>(1200), "1.2e3"},
      {run<fmt::LowerExp>(123456), "1.23456e5"},
      {run<fmt::LowerExp>(5, {.precision = 3}), "5.000e0"},
      {run<fmt::LowerExp>(0, {.precision = 2}), "0.00e0"},
      {run<fmt::LowerExp>(1200, {.precision = 3}), "1.200e3"},
      {run<fmt::LowerExp>(1250, {.precision = 1}), "1.3e3"},
      {run<fmt::LowerExp>(1249, {.precision = 1}), "1.2e3"},
      {run<fmt::LowerExp>(1234, {.precision = 0}), "1e3"},
      {run<fmt::LowerExp>(999, {.precision = 1}), "1.0e3"},
      {run<fmt::LowerExp>(9500, {.precision = 0}), "1e4"},
      {run<fmt::LowerExp>(95, {.precision = 0}), "1e2"},
      {run<fmt::LowerExp>(1999, {.precision = 2}), "2.00e3"},
      {run<fmt::LowerExp>(1235000, {.precision = 2}), "1.24e6"},
      {run<fmt::LowerExp>(1234999, {.precision = 2}), "1.23e6"},
      {run<fmt::LowerExp>(i8(-128), {.precision = 0}), "-1e2"},
      {run<fmt::UpperExp>(-5), "-5E0"},
      {run<fmt::UpperExp>(u64(18446744073709551615ull)), "1.8446744073709551615E19"},
      {run<fmt::LowerExp>(i64(-9223372036854775807ll - 1)), "-9.223372036854775808e18"},
      {run<fmt::LowerExp>(pow10(20)), "1e20"},
      {run<fmt::LowerExp>(U128_MAX), "3.40282366920938463463374607431768211455e38"},
      {run<fmt::LowerExp>(U128_MAX, {.precision = 0}), "3e38"},
      {run<fmt::LowerExp>(I128_MIN, {.precision = 3}), "-1.701e38"},
  };
  check(cases);
}

// Zero padding goes after the sign and overrides the alignment, so both -5 cases give the same
// text. Centring an odd amount puts the extra fill on the right: 1.2e3 in width 8 gets one before
// and two after. A width below the text's length cuts nothing off.
TEST(IntExp, SignAndPaddingAsForFloats) {
  const Case cases[] = {
      {run<fmt::LowerExp>(1, {.flags = fmt::SIGN_PLUS}), "+1e0"},
      {run<fmt::LowerExp>(1200, {.width = 8}), "   1.2e3"},
      {run<fmt::LowerExp>(1200, {.width = 8, .align = Alignment::Left}), "1.2e3   "},
      {run<fmt::LowerExp>(1200, {.width = 8, .fill = U'*', .align = Alignment::Center}), "*1.2e3**"},
      {run<fmt::LowerExp>(-5, {.flags = fmt::SIGN_AWARE_ZERO_PAD, .width = 6}), "-005e0"},
      {run<fmt::LowerExp>(-5, {.flags = fmt::SIGN_AWARE_ZERO_PAD, .width = 6, .align = Alignment::Left}), "-005e0"},
      {run<fmt::LowerExp>(5, {.width = 7, .precision = 2}), " 5.00e0"},
      {run<fmt::LowerExp>(5, {.width = 2, .precision = 2}), "5.00e0"},
  };
  check(cases);
}

TEST(IntFormatting, SinkErrorsArePassedOn) {
  struct Run {
    const char* what;
    // A plain function pointer is enough, as the lambdas below capture nothing and so convert to
    // it.
    fmt::Result (*format)(fmt::Formatter&);
  };
  const Run runs[] = {
      {"plain decimal", [](fmt::Formatter& f) { return fmt::Display<int>::fmt(12345, f); }},
      {"padded decimal", [](fmt::Formatter& f) { f.set_width(usize{9}); return fmt::Display<int>::fmt(-12345, f); }},
      {"hexadecimal", [](fmt::Formatter& f) { return fmt::LowerHex<u128>::fmt(U128_MAX, f); }},
      {"exponent", [](fmt::Formatter& f) { return fmt::LowerExp<int>::fmt(12345, f); }},
  };
  for (const Run& r : runs) {
    SCOPED_TRACE(r.what);
    // A new sink and formatter for each run keep an earlier failure or width from affecting the
    // next one.
    test_support::FailingSink sink{2, {}};
    fmt::Formatter f{fmt::WriteRef(sink)};
    EXPECT_TRUE(r.format(f).is_err());
  }
}

// The values lie at edges: 1, 7 and 15 are the last digits of their bases, and 10 is the first
// that needs a letter.
TEST(GenericRadix, DigitMapsValuesBelowTheBase) {
  EXPECT_EQ(fmt::num::Binary::digit(1), '1');
  EXPECT_EQ(fmt::num::Octal::digit(7), '7');
  EXPECT_EQ(fmt::num::LowerHex::digit(10), 'a');
  EXPECT_EQ(fmt::num::UpperHex::digit(15), 'F');
}

// EXPECT_DEATH matches the error output with a regular expression, hence the escaped dots. The
// range in the message ends at the base less one: 15 for hex, 1 for binary.
TEST(GenericRadixDeathTest, DigitOutOfRangePanics) {
  EXPECT_DEATH(fmt::num::LowerHex::digit(16), "number not in the range 0\\.\\.=15: 16");
  EXPECT_DEATH(fmt::num::Binary::digit(200), "number not in the range 0\\.\\.=1: 200");
}
