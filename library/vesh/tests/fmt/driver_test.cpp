/*
 * Feeds hand-built fmt::Arguments records to the driver, so that combinations of pieces, arguments
 * and specs can be tried without a format literal. Pieces and arguments alternate, with a last
 * piece closing the text, and specs pick the argument and its options.
 */
#include <gtest/gtest.h>

#include "test_sink.hpp"
#include "vesh/fmt/num.hpp"

using namespace vesh;
using test_support::run;

TEST(Driver, PiecesAndArgumentsWithoutSpecs) {
  int a = 1, b = 2;
  const str three[] = {"a", "b", "c"};
  const str four[] = {"a", "b", "c", "d"};
  const fmt::ArgumentV1 args[] = {fmt::argument<fmt::Display>(a), fmt::argument<fmt::Display>(b)};
  EXPECT_EQ(run(fmt::Arguments(three, args)), "a1b2c");
  // Two arguments use up "a" and "b", "c" closes the text, and the surplus "d" is not written.
  EXPECT_EQ(run(fmt::Arguments(four, args)), "a1b2c");
  EXPECT_EQ(run(fmt::Arguments::new_const({})), "");
  const str one[] = {"only"};
  EXPECT_EQ(run(fmt::Arguments::new_const(one)), "only");
}

TEST(Driver, SpecsSetEveryOption) {
  int a = 42;
  usize width = 6;
  const str pieces[] = {"[", "|", "]"};
  const fmt::ArgumentV1 args[] = {fmt::argument<fmt::Display>(a), fmt::ArgumentV1::from_usize(&width)};
  // Both specs have position 0, so 42 is written twice. The first takes width 6 from argument 1
  // and splits four stars evenly.
  const fmt::ArgSpec specs[] = {
      {0, U'*', fmt::rt::Alignment::Center, 0, fmt::SpecCount::implied(), fmt::SpecCount::param(1)},
      {0, U' ', fmt::rt::Alignment::Unknown, fmt::SIGN_PLUS, fmt::SpecCount::implied(), fmt::SpecCount::is(4)},
  };
  EXPECT_EQ(run(fmt::Arguments(pieces, specs, args)), "[**42**| +42]");
}

TEST(Driver, CountWithoutMarkerLeavesWidthUnset) {
  int a = 7;
  usize width = 6;
  const str pieces[] = {""};
  // The width is wrapped as a Display argument, not by from_usize, so param(1) finds no count
  // there.
  const fmt::ArgumentV1 args[] = {fmt::argument<fmt::Display>(a), fmt::argument<fmt::Display>(width)};
  const fmt::ArgSpec specs[] = {
      {0, U' ', fmt::rt::Alignment::Unknown, 0, fmt::SpecCount::implied(), fmt::SpecCount::param(1)}};
  EXPECT_EQ(run(fmt::Arguments(pieces, specs, args)), "7");
}

TEST(Driver, SinkErrorStopsAtOnce) {
  int a = 12345;
  const str pieces[] = {"ab", "cd"};
  const fmt::ArgumentV1 args[] = {fmt::argument<fmt::Display>(a)};
  test_support::FailingSink sink{4, {}};
  EXPECT_TRUE(fmt::write(fmt::WriteRef(sink), fmt::Arguments(pieces, args)).is_err());
  // Nothing of 12345 is kept, and "cd" is not written after the error.
  EXPECT_EQ(sink.text, "ab");
}
