/*
 * Exercises the Formatter's padding methods directly, then simple values, pointers and two queries
 * on Arguments. Cases describe their options in an Options struct, and apply turns it into a
 * callable that sets them on a formatter. Tests that need just the text go through format_with,
 * while those that inspect the formatter afterwards build their own over a string sink. A
 * recurring rule is that formatting leaves the caller's options as they were.
 */
#include <gtest/gtest.h>

#include <string>

#include "test_sink.hpp"
#include "vesh/fmt/num.hpp"

using namespace vesh;
using test_support::format_with;

namespace {

// Cases use designated initialisers, which must follow the order of declaration, so reordering
// these fields breaks the tables below. Unknown alignment leaves the choice to the code that pads:
// left for text, right for numbers.
struct Options {
  Option<usize> width{};
  Option<usize> precision{};
  char32_t fill = U' ';
  fmt::rt::Alignment align = fmt::rt::Alignment::Unknown;
  u32 flags = 0;
};

auto apply(const Options& o) {
  // Copies the options, because callers pass temporaries that may be gone when the callable runs.
  // It sets all five, so a default in Options replaces whatever the formatter held.
  return [o](fmt::Formatter& f) {
    f.set_width(o.width);
    f.set_precision(o.precision);
    f.set_fill(o.fill);
    f.set_raw_align(o.align);
    f.set_flags(o.flags);
  };
}

using A = fmt::rt::Alignment;

}  // namespace

TEST(Pad, WidthPrecisionFillAlignment) {
  struct Case {
    const char* text;
    Options options;
    const char* expected;
  };
  // Precision cuts the text first and width then pads what is left: abcdef at precision 3 and
  // width 5 gives two spaces and abc. Both count characters, so héllo cut to 2 is hé although that
  // takes three bytes. Centring ab in 5 leaves three spaces, one before and two after.
  const Case cases[] = {
      {"abc", {}, "abc"},
      {"abc", {.precision = usize{0}}, ""},
      {"abc", {.width = usize{4}, .precision = usize{0}}, "    "},
      {"abc", {.precision = usize{10}}, "abc"},
      {"héllo", {.precision = usize{2}}, "hé"},
      {"ab", {.width = usize{5}, .align = A::Center}, " ab  "},
      {"ab", {.width = usize{5}, .fill = U'*', .align = A::Right}, "***ab"},
      {"ab", {.width = usize{4}}, "ab  "},
      {"héllo", {.width = usize{6}, .fill = U'é', .align = A::Right}, "éhéllo"},
      {"abcdef", {.width = usize{3}}, "abcdef"},
      {"abcdef", {.width = usize{5}, .precision = usize{3}, .align = A::Right}, "  abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ((format_with<fmt::Display>(str(c.text), apply(c.options))), c.expected);
  }
}

TEST(PadIntegral, SignPrefixAndZeroPadding) {
  struct Case {
    bool nonnegative;
    const char* prefix;
    const char* digits;
    Options options;
    const char* expected;
  };
  // The digits hold the magnitude alone, and the sign comes from nonnegative, so SIGN_PLUS does
  // not affect a negative number. Under zero padding the sign and prefix come first and the
  // alignment is ignored: 0x and ff at width 6 leave room for two zeros, giving 0x00ff. Without
  // ALTERNATE the prefix is neither written nor counted.
  const Case cases[] = {
      {true, "", "5", {.flags = fmt::SIGN_PLUS}, "+5"},
      {false, "", "5", {}, "-5"},
      {false, "", "5", {.flags = fmt::SIGN_PLUS}, "-5"},
      {true, "", "5", {.flags = fmt::SIGN_MINUS}, "5"},
      {false, "", "42", {.width = usize{5}, .flags = fmt::SIGN_AWARE_ZERO_PAD}, "-0042"},
      {true, "", "7", {.width = usize{5}, .align = A::Left, .flags = fmt::SIGN_AWARE_ZERO_PAD}, "00007"},
      {false, "", "42", {.width = usize{6}, .align = A::Right}, "   -42"},
      {false, "", "5", {.width = usize{4}}, "  -5"},
      {true, "0x", "abc", {.width = usize{8}, .flags = fmt::ALTERNATE}, "   0xabc"},
      {true, "0x", "abc", {.width = usize{8}}, "     abc"},
      {true, "0x", "ff", {.width = usize{6}, .flags = fmt::ALTERNATE | fmt::SIGN_AWARE_ZERO_PAD}, "0x00ff"},
      {true, "", "12", {.width = usize{6}, .fill = U'-', .align = A::Center}, "--12--"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    test_support::StringSink sink;
    // Built by hand because the fill and alignment are read back after the call.
    fmt::Formatter f{fmt::WriteRef(sink)};
    apply(c.options)(f);
    ASSERT_TRUE(f.pad_integral(c.nonnegative, c.prefix, c.digits).is_ok());
    EXPECT_EQ(sink.text, c.expected);
    // Zero padding restores the caller's fill and alignment.
    EXPECT_EQ(f.fill(), c.options.fill);
    EXPECT_EQ(f.raw_align(), c.options.align);
  }
}

TEST(PadFormattedParts, SignFirstUnderZeroPadding) {
  using num::flt2dec::Formatted;
  using num::flt2dec::Part;
  const Part parts[] = {Part::num(1), Part::copy("."), Part::num(5)};
  // The sign is kept apart from the parts so that zeros can go between them. At width 7 the sign
  // and 1.5 take four characters, which leaves three zeros: -0001.5.
  const Formatted formatted{"-", parts};
  struct Case {
    Options options;
    const char* expected;
  };
  const Case cases[] = {
      {{}, "-1.5"},
      {{.width = usize{7}, .flags = fmt::SIGN_AWARE_ZERO_PAD}, "-0001.5"},
      {{.width = usize{7}}, "   -1.5"},
      {{.width = usize{7}, .align = A::Left}, "-1.5   "},
      {{.width = usize{2}, .flags = fmt::SIGN_AWARE_ZERO_PAD}, "-1.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    test_support::StringSink sink;
    fmt::Formatter f{fmt::WriteRef(sink)};
    apply(c.options)(f);
    ASSERT_TRUE(f.pad_formatted_parts(formatted).is_ok());
    EXPECT_EQ(sink.text, c.expected);
    // Zero padding writes zeros, yet the fill has to be a space again afterwards.
    EXPECT_EQ(f.fill(), U' ');
  }
}

TEST(PadFormattedParts, PartsWriteTheirText) {
  using num::flt2dec::Formatted;
  using num::flt2dec::Part;
  // Covers a long run of zeros, a number of four digits, a zero that must still write one digit,
  // and copied text.
  const Part parts[] = {Part::zero(130), Part::num(9999), Part::num(0), Part::copy("e3")};
  test_support::StringSink sink;
  fmt::Formatter f{fmt::WriteRef(sink)};
  ASSERT_TRUE(f.write_formatted_parts(Formatted{"", parts}).is_ok());
  EXPECT_EQ(sink.text, std::string(130, '0') + "99990e3");
  // The length includes the sign, here one character, and must match what is written, since
  // padding is worked out from it.
  EXPECT_EQ((Formatted{"+", parts}.len()), 1u + 130 + 4 + 1 + 2);
}

TEST(SimpleValues, DisplayAndDebug) {
  // Booleans, characters and the unit value pad like text, on the left by default. The Debug names
  // Error and Center ignore the width of 9.
  EXPECT_EQ(format_with<fmt::Display>(true, apply({})), "true");
  EXPECT_EQ(format_with<fmt::Debug>(false, apply({.width = usize{7}})), "false  ");
  EXPECT_EQ(format_with<fmt::Display>(U'é', apply({.width = usize{3}})), "é  ");
  EXPECT_EQ(format_with<fmt::Display>(U'x', apply({})), "x");
  EXPECT_EQ(format_with<fmt::Debug>(Unit{}, apply({.width = usize{4}})), "()  ");
  EXPECT_EQ(format_with<fmt::Display>(fmt::Error{}, apply({})), "an error occurred when formatting an argument");
  EXPECT_EQ(format_with<fmt::Debug>(fmt::Error{}, apply({.width = usize{9}})), "Error");
  EXPECT_EQ(format_with<fmt::Debug>(fmt::Alignment::Center, apply({.width = usize{9}})), "Center");
}

TEST(Pointer, PlainAndAlternate) {
  // The address is printed and never read through. In alternate form it is zero-filled to 18
  // characters, the prefix and 16 hex digits, so the expected text assumes 64-bit pointers.
  const void* p = reinterpret_cast<const void*>(usize{4096});
  EXPECT_EQ(format_with<fmt::Pointer>(p, apply({})), "0x1000");
  EXPECT_EQ(format_with<fmt::Pointer>(p, apply({.flags = fmt::ALTERNATE})), "0x0000000000001000");
  EXPECT_EQ(format_with<fmt::Pointer>(p, apply({.width = usize{8}})), "  0x1000");
  EXPECT_EQ(format_with<fmt::Debug>(p, apply({})), "0x1000");
  // Width and flags come back as they were.
  test_support::StringSink sink;
  // Calls the trait on a formatter kept here, so its options can be read after the alternate form
  // has been written.
  fmt::Formatter f{fmt::WriteRef(sink)};
  f.set_flags(fmt::ALTERNATE);
  ASSERT_TRUE(fmt::Pointer<const void*>::fmt(p, f).is_ok());
  EXPECT_TRUE(f.width().is_none());
  EXPECT_EQ(f.flags(), u32{fmt::ALTERNATE});
}

TEST(Arguments, EstimatedCapacity) {
  int x = 1;
  const fmt::ArgumentV1 one[] = {fmt::argument<fmt::Display>(x)};
  const str plain[] = {"hello"};
  const str leading_short[] = {"", "abc"};
  const str leading_long[] = {"", "0123456789abcdef"};
  const str text_first[] = {"ab", ""};
  // Without arguments the estimate is the exact text length. With arguments the literal length is
  // doubled to leave room for them, so 16 gives 32 and 2 gives 4. An empty first piece followed by
  // little text, here 3 characters, gives 0 instead.
  EXPECT_EQ(fmt::Arguments::new_const(plain).estimated_capacity(), 5u);
  EXPECT_EQ(fmt::Arguments(leading_short, one).estimated_capacity(), 0u);
  EXPECT_EQ(fmt::Arguments(leading_long, one).estimated_capacity(), 32u);
  EXPECT_EQ(fmt::Arguments(text_first, one).estimated_capacity(), 4u);
}

TEST(Arguments, AsStr) {
  const str one[] = {"only"};
  // With no arguments the text is known without formatting. No pieces at all counts as the empty
  // string, not as None.
  EXPECT_TRUE(fmt::Arguments::new_const({}).as_str() == Some(str("")));
  EXPECT_TRUE(fmt::Arguments::new_const(one).as_str() == Some(str("only")));
}
