/*
 * Checks the error output of panics and failed assertions: EXPECT_DEATH runs each failing
 * statement in a child process and matches what it prints against a regular expression.
 * here_plus_one turns a line number into the location expected there, while Num and counted supply
 * operands that can be compared, shown and counted.
 */
#include <gtest/gtest.h>

#include <string>

#include "vesh/assert.hpp"
#include "vesh/panicking/panic_format.hpp"

using namespace vesh;
using namespace vesh::literals;

namespace {

// "file:line" of the line after the one this is written on, as a regex.
std::string here_plus_one(int line) { return "panic_format_test\\.cpp:" + std::to_string(line + 1) + ":"; }

// A value with Debug, for the equality forms.
struct Num {
  int v;
  friend bool operator==(Num a, Num b) { return a.v == b.v; }
  fmt::Result debug(fmt::Formatter& f) const { return fmt::write(f, "{}"_f, v); }
};

int evaluations = 0;
Num counted(int v) {
  ++evaluations;
  return Num{v};
}

}  // namespace

TEST(PanicFormatDeathTest, ReportsMessageAndCallerLocation) {
  // Keep this directly above the EXPECT_DEATH, here and in the tests below: the pattern expects
  // the panic one line after __LINE__, so a line put between them makes the match fail.
  std::string where = here_plus_one(__LINE__);
  EXPECT_DEATH(vesh::panicking::panic("boom {} {:>3}"_f, 7, "x"), "panicked at 'boom 7   x', .*" + where);
  EXPECT_DEATH(vesh::panicking::panic("text only"), "panicked at 'text only'");
  EXPECT_DEATH(vesh::panicking::panic("no {{arguments}}"_f), "panicked at 'no \\{arguments\\}'");
}

TEST(AssertDeathTest, ConditionAndCustomMessage) {
  VORN_ASSERT(1 + 1 == 2);
  VORN_ASSERT(true, "never {}"_f, 1);
  std::string where = here_plus_one(__LINE__);
  EXPECT_DEATH(VORN_ASSERT(1 + 1 == 3), "panicked at 'assertion failed: 1 \\+ 1 == 3', .*" + where);
  EXPECT_DEATH(VORN_ASSERT(2 < 1, "{} is not below {}"_f, 2, 1), "panicked at '2 is not below 1'");
}

// A custom message follows the two values here, while in VORN_ASSERT it replaces the condition's
// text. Values are shown with Debug, so a str appears in quotes.
TEST(AssertDeathTest, EqualityFormsShowBothValues) {
  VORN_ASSERT_EQ(Num{3}, Num{3});
  VORN_ASSERT_NE(Num{3}, Num{4}, "unused {}"_f, 0);
  std::string where = here_plus_one(__LINE__);
  EXPECT_DEATH(VORN_ASSERT_EQ(Num{1}, Num{2}), "assertion failed: `\\(left == right\\)`\n  left: `1`,\n right: `2`', .*" + where);
  EXPECT_DEATH(VORN_ASSERT_NE(str("a"), str("a")),
               "assertion failed: `\\(left != right\\)`\n  left: `\"a\"`,\n right: `\"a\"`'");
  EXPECT_DEATH(VORN_ASSERT_EQ(Num{1}, Num{2}, "while {}ing"_f, "test"),
               "assertion failed: `\\(left == right\\)`\n  left: `1`,\n right: `2`: while testing'");
}

// Two operands in each of the first two macros and one in the third make 5.
TEST(AssertTest, OperandsAreEvaluatedOnce) {
  evaluations = 0;
  VORN_ASSERT_EQ(counted(1), counted(1));
  VORN_ASSERT_NE(counted(1), counted(2));
  VORN_ASSERT(counted(1).v == 1);
  EXPECT_EQ(evaluations, 5);
}

TEST(AssertDeathTest, DebugFormsFollowNdebug) {
#ifdef NDEBUG
  // These conditions are all false, so getting past them with a count of 0 shows that NDEBUG drops
  // both the checks and their operands.
  evaluations = 0;
  VORN_DEBUG_ASSERT(counted(0).v == 1);
  VORN_DEBUG_ASSERT_EQ(counted(0), Num{1});
  VORN_DEBUG_ASSERT_NE(counted(1), Num{1}, "{}"_f, 1);
  EXPECT_EQ(evaluations, 0);
#else
  EXPECT_DEATH(VORN_DEBUG_ASSERT(false), "assertion failed: false");
  EXPECT_DEATH(VORN_DEBUG_ASSERT_EQ(Num{0}, Num{1}), "left == right");
  EXPECT_DEATH(VORN_DEBUG_ASSERT_NE(Num{1}, Num{1}, "{}"_f, "msg"), "left != right.*: msg");
#endif
}
