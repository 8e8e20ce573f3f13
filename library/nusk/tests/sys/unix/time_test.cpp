/*
 * Checks arithmetic on timestamps made of seconds and nanoseconds, mostly at the edges of the
 * signed 64-bit second count. Tables pair inputs with expected answers and name the failing row
 * through a trace. In the checked-arithmetic table the operations already run while the table is
 * built, so the loop only compares. The last test feeds in a bad clock id to see the failure
 * surface as a panic.
 */
#include <gtest/gtest.h>

#include <climits>

#include "nusk/sys/unix/time.hpp"
#include "panic_regex.hpp"

using nusk::sys::unix::time::Timespec;
using vesh::None;
using vesh::Option;
using vesh::time::Duration;

namespace {
constexpr vesh::i64 MAX = LLONG_MAX;
constexpr vesh::i64 MIN = LLONG_MIN;
}  // namespace

TEST(Timespec, SubTimespecAnswersTheGapInEitherOrder) {
  struct Case {
    Timespec a, b;
    // True when a is not earlier than b. Otherwise the gap arrives on the error side, still as an
    // unsigned Duration.
    bool ok;
    Duration gap;
  };
  // In the second row 100 - 500 borrows a second, leaving 5 - 3 - 1 = 1 s and 999'999'600 ns; the
  // third row swaps the operands and gets the same gap as an error. Nanoseconds count upwards even
  // before zero, so (-1, 999'999'999) is one nanosecond before the epoch.
  const Case cases[] = {
      {Timespec(5, 700), Timespec(3, 500), true, Duration(2, 200)},
      {Timespec(5, 100), Timespec(3, 500), true, Duration(1, 999'999'600)},
      {Timespec(3, 500), Timespec(5, 100), false, Duration(1, 999'999'600)},
      {Timespec(-1, 999'999'999), Timespec(-2, 0), true, Duration(1, 999'999'999)},
      {Timespec::zero(), Timespec::zero(), true, Duration()},
      // Wider than a signed second count, still exact.
      {Timespec(MAX, 999'999'999), Timespec(MIN, 0), true, Duration(~vesh::u64{0}, 999'999'999)},
      {Timespec(MIN, 0), Timespec(MAX, 0), false, Duration(~vesh::u64{0}, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.tv_sec() << "." << c.a.tv_nsec() << " - " << c.b.tv_sec() << "."
                                    << c.b.tv_nsec());
    auto r = c.a.sub_timespec(c.b);
    ASSERT_EQ(r.is_ok(), c.ok);
    // The assertion above has settled which side is filled, which the unchecked accessors rely on.
    EXPECT_EQ(c.ok ? r.value_unchecked() : r.error_unchecked(), c.gap);
  }
}

TEST(Timespec, CheckedDurationArithmetic) {
  struct Case {
    const char* name;
    Option<Timespec> got;
    Option<Timespec> want;
  };
  // 600'000'000 + 500'000'000 ns carries one second, giving 3 s and 100'000'000 ns. Overflow can
  // come from the seconds alone or only from the carry or borrow, so both paths have rows.
  const Case cases[] = {
      {"add carries", Timespec(1, 600'000'000).checked_add_duration(Duration(1, 500'000'000)),
       Timespec(3, 100'000'000)},
      {"add seconds beyond i64", Timespec(0, 0).checked_add_duration(Duration(vesh::u64(MAX) + 1, 0)), None},
      {"add seconds overflow", Timespec(1, 0).checked_add_duration(Duration(vesh::u64(MAX), 0)), None},
      {"add carry overflow", Timespec(MAX, 999'999'999).checked_add_duration(Duration(0, 1)), None},
      {"add to the last second", Timespec(MAX - 1, 999'999'999).checked_add_duration(Duration(0, 1)),
       Timespec(MAX, 0)},
      {"sub borrows", Timespec(3, 100).checked_sub_duration(Duration(1, 200)), Timespec(1, 999'999'900)},
      {"sub below epoch", Timespec(0, 0).checked_sub_duration(Duration(0, 1)), Timespec(-1, 999'999'999)},
      {"sub seconds beyond i64", Timespec(0, 0).checked_sub_duration(Duration(vesh::u64(MAX) + 1, 0)), None},
      {"sub borrow overflow", Timespec(MIN, 0).checked_sub_duration(Duration(0, 1)), None},
      {"sub seconds overflow", Timespec(-2, 0).checked_sub_duration(Duration(vesh::u64(MAX), 0)), None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.got.is_some(), c.want.is_some());
    if (c.got.is_some()) {
      EXPECT_EQ(c.got->tv_sec(), c.want->tv_sec());
      EXPECT_EQ(c.got->tv_nsec(), c.want->tv_nsec());
    }
  }
}

TEST(Timespec, OrderIsLexicographic) {
  // Seconds decide first, so the larger nanosecond part on the left does not count.
  EXPECT_LT(Timespec(1, 999'999'999), Timespec(2, 0));
  EXPECT_LT(Timespec(-1, 5), Timespec(-1, 6));
  EXPECT_EQ(Timespec(4, 4), Timespec(4, 4));
}

TEST(TimespecDeathTest, ClockFailurePanicsAsAnUnwrappedOsError) {
  EXPECT_DEATH((void)Timespec::now(clockid_t(-100)),
               test_support::panic_regex(
                   "called `Result::unwrap()` on an `Err` value: Os { code: 22, kind: InvalidInput, "
                   "message: \"Invalid argument\" }"));
}
