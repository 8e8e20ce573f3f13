/*
 * Checks that the equality assertions return normally when they hold and otherwise die with a
 * message naming the comparison and both operands.
 */
#include <gtest/gtest.h>

#include "panic_regex.hpp"
#include "vesh/panicking/assert_failed.hpp"

using test_support::panic_regex;

TEST(AssertFailed, HoldingAssertionsDoNotPanic) {
  vesh::panicking::assert_eq(3, 3);
  vesh::panicking::assert_ne(3, 4);
}

TEST(AssertFailedDeathTest, MessageShowsBothValues) {
  EXPECT_DEATH(vesh::panicking::assert_eq(22, 0),
               panic_regex("assertion failed: `(left == right)`\n  left: `22`,\n right: `0`"));
  EXPECT_DEATH(vesh::panicking::assert_ne(-1, -1),
               panic_regex("assertion failed: `(left != right)`\n  left: `-1`,\n right: `-1`"));
  // Text operands are shown in quotes, hence the escaped quotes inside the backticks.
  EXPECT_DEATH(vesh::panicking::assert_eq(vesh::str("a"), vesh::str("b")),
               panic_regex("assertion failed: `(left == right)`\n  left: `\"a\"`,\n right: `\"b\"`"));
}
