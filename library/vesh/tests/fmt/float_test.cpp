/*
 * Checks the text of float and double values under Display, Debug and the two exponent forms, with
 * and without precision and padding. Format literals are written into a string sink by format, or
 * through a type-erased sink by format_erased. Most tests pass got and want pairs to check, which
 * compares them in order. The last test covers errors coming back from a sink.
 */
#include "vesh/fmt/float_.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "test_sink.hpp"
#include "vesh/fmt/format_args.hpp"
#include "vesh/fmt/format_string.hpp"

using namespace vesh;
using namespace vesh::literals;

namespace {

// The write result is dropped here, so a failure shows up merely as text that differs from the
// expected string.
template <fmt::FixedString S, class... Args>
std::string format(const fmt::FormatString<S>& fs, const Args&... args) {
  test_support::StringSink sink;
  (void)fmt::write(sink, fs, args...);
  return sink.text;
}

// Through the driver and a type-erased sink too, so both paths are seen.
template <fmt::FixedString S, class... Args>
std::string format_erased(const fmt::FormatString<S>& fs, const Args&... args) {
  test_support::StringSink sink;
  (void)fmt::write(fmt::WriteRef(sink), fs, args...);
  return sink.text;
}

std::string printf_text(const char* pattern, double v) {
  // Has to hold the longest text asked for: 1e300 with one decimal takes 301 digits, a point and
  // one more digit, 303 characters before the terminator. snprintf would cut anything above 511.
  char buf[512];
  std::snprintf(buf, sizeof buf, pattern, v);
  return buf;
}

struct Case {
  std::string got;
  std::string want;
};
void check(std::initializer_list<Case> cases) {
  int i = 0;
  for (const Case& c : cases) {
    // The cases have no labels, so the running index, starting at 0, identifies the failing entry.
    SCOPED_TRACE("case " + std::to_string(i++) + ", expecting " + c.want);
    EXPECT_EQ(c.got, c.want);
  }
}

}  // namespace

TEST(FloatDisplay, ShortestDigitsInDecimalNotation) {
  // Display drops the sign of zero and of NaN but keeps that of infinity. Digits are the shortest
  // for the argument's own type: 0.3f gives 0.3, whereas the same value widened to double would
  // need 0.30000001192092896. Large and tiny values are written out in full, so 5e-324 has 323
  // zeros between the point and its 5.
  check({
      {format("{}"_f, 1.0), "1"},
      {format("{}"_f, 0.1), "0.1"},
      {format("{}"_f, 1e21), "1" + std::string(21, '0')},
      {format("{}"_f, 1e-7), "0.0000001"},
      {format("{}"_f, -0.0), "0"},
      {format("{}"_f, NAN), "NaN"},
      {format("{:+}"_f, NAN), "NaN"},
      {format("{:+}"_f, -NAN), "NaN"},
      {format("{}"_f, INFINITY), "inf"},
      {format("{}"_f, -INFINITY), "-inf"},
      {format("{:+}"_f, 1.0), "+1"},
      {format("{:+}"_f, 0.0), "+0"},
      {format("{}"_f, 0.3f), "0.3"},
      {format("{}"_f, 5e-324), "0." + std::string(323, '0') + "5"},
      {format("{}"_f, 1.7976931348623157e308), "17976931348623157" + std::string(292, '0')},
      {format("{}"_f, 3.4028235e38f), "340282350000000000000000000000000000000"},
  });
}

TEST(FloatDebug, KeepsAFractionalDigitAndTheSignOfZero) {
  // Unlike Display, Debug adds ".0" to whole numbers, even after the 21 zeros of 1e21, and writes
  // -0.0 with its sign.
  check({
      {format("{:?}"_f, 1.0), "1.0"},
      {format("{:?}"_f, -0.0), "-0.0"},
      {format("{:+?}"_f, 0.0), "+0.0"},
      {format("{:?}"_f, 1e21), "1" + std::string(21, '0') + ".0"},
      {format("{:?}"_f, 0.1f), "0.1"},
      {format("{:?}"_f, 1e-7), "0.0000001"},
      {format("{:.1?}"_f, -0.0), "-0.0"},
      {format("{:?}"_f, NAN), "NaN"},
  });
}

TEST(FloatDisplay, PrecisionRoundsExactly) {
  // Rounding works on the exact binary value. 0.125 and 0.375 are exact ties and go to the even
  // digits 0.12 and 0.38. -1e-10 rounds to zero yet keeps its minus sign, and 999.9996 carries
  // through every nine into a new leading digit.
  check({
      {format("{:.2}"_f, 1.005), "1.00"},  // 1.005 is just below 1.005
      {format("{:.2}"_f, 0.125), "0.12"},  // an exact tie goes to the even digit
      {format("{:.2}"_f, 0.375), "0.38"},
      {format("{:.2}"_f, 0.0), "0.00"},
      {format("{:.3}"_f, 1e-10), "0.000"},
      {format("{:.3}"_f, -1e-10), "-0.000"},
      {format("{:.0}"_f, 2.5), "2"},
      {format("{:.0}"_f, 1.5), "2"},
      // An exact tie with no digit before the cut rounds up (printf gives "0").
      {format("{:.0}"_f, 0.5), "1"},
      {format("{:.0}"_f, -0.5), "-1"},
      {format("{:.1}"_f, 0.05), "0.1"},  // 0.05 is above the tie
      {format("{:.0}"_f, 0.49999999999999994), "0"},
      {format("{:.3}"_f, 999.9996), "1000.000"},
      {format("{:.1}"_f, 1e300), printf_text("%.1f", 1e300)},
      {format("{:.30}"_f, 0.1), "0.100000000000000005551115123126"},
      {format("{:.2}"_f, INFINITY), "inf"},
      {format("{:.3}"_f, 1.5f), "1.500"},
  });
}

TEST(FloatExp, LowerAndUpper) {
  // Exponents carry no plus sign and no leading zeros. Rounding can move the exponent: 9.9996 to
  // three decimals becomes 10.000, which is written as 1.000e1.
  check({
      {format("{:e}"_f, 1234.5), "1.2345e3"},
      {format("{:e}"_f, 0.00012), "1.2e-4"},
      {format("{:e}"_f, 0.0), "0e0"},
      {format("{:e}"_f, -0.0), "0e0"},
      {format("{:.2e}"_f, 0.0), "0.00e0"},
      {format("{:.2e}"_f, 1234.5), "1.23e3"},
      {format("{:E}"_f, 1e-7), "1E-7"},
      {format("{:e}"_f, 5e-324), "5e-324"},
      {format("{:.0e}"_f, 25.0), "2e1"},   // a tie after a digit goes to even
      {format("{:.0e}"_f, 35.0), "4e1"},
      {format("{:.3e}"_f, 9.9996), "1.000e1"},
      {format("{:+e}"_f, 1.0), "+1e0"},
      {format("{:e}"_f, -INFINITY), "-inf"},
      {format("{:.20e}"_f, 1.0f), "1.00000000000000000000e0"},
  });
}

TEST(FloatPadding, WidthFillAlignmentAndZeros) {
  // Zeros go between the sign and the digits: -1.5 at width 8 is the sign, four zeros and 1.5.
  // Without an alignment numbers go to the right, and centring puts the odd fill character on the
  // right. In the 010.3e case 1234.5 is an exact tie, hence 1.234 and not 1.235.
  check({
      {format("{:08}"_f, -1.5), "-00001.5"},
      {format("{:^8}"_f, 1.5), "  1.5   "},
      {format("{:*<7}"_f, 2.5), "2.5****"},
      {format("{:8}"_f, -1.5), "    -1.5"},
      {format("{:+08.2}"_f, 3.14159), "+0003.14"},
      {format("{:08}"_f, NAN), "00000NaN"},
      {format("{:<08}"_f, -INFINITY), "-0000inf"},  // zero padding overrides the alignment
      {format("{:010.3e}"_f, -1234.5), "-001.234e3"},
      {format("{:>6?}"_f, 1.0), "   1.0"},
      {format("{:2}"_f, 123.25), "123.25"},
      {format_erased("[{:>9.3}]"_f, 2.0f), "[    2.000]"},
  });
}

TEST(FloatPadding, PrecisionFromAnArgument) {
  usize p = 4;
  // With .* the precision comes just before the value in the argument list, while 1$ names it by
  // index, so p changes place between the two calls.
  EXPECT_EQ(format("{:.*}"_f, p, 1.0 / 3), "0.3333");
  EXPECT_EQ(format("{:.1$e}|{0}"_f, 2.0, p), "2.0000e0|2");
  // A precision beyond every digit pads with zeros, never stored.
  usize huge = 2000;
  std::string s = format("{:.*}"_f, huge, 0.5);
  // The length is "0." plus 2000 decimals. The last character other than zero is the 5 at index 2.
  EXPECT_EQ(s.size(), 2002u);
  EXPECT_EQ(s.substr(0, 4), "0.50");
  EXPECT_EQ(s.find_last_not_of('0'), 2u);
}

// A sink that fails stops the output and reports it.
TEST(FloatDisplay, SinkErrorsComeBack) {
  test_support::FailingSink sink{3, {}};
  EXPECT_TRUE(fmt::write(sink, "{}"_f, 123.456).is_err());
  // At width 12 five fill characters come ahead of the seven of 123.456, so this case exercises
  // the padding path as well.
  test_support::FailingSink padded{3, {}};
  EXPECT_TRUE(fmt::write(padded, "{:>12}"_f, 123.456).is_err());
}
