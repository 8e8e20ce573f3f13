/*
 * Checks Instant both against the running clock and on fixed readings. The clock tests compare
 * successive readings and bracket one between two raw CLOCK_MONOTONIC reads; the others build
 * readings from seconds and nanoseconds through a local helper, so results are exact. Death tests
 * expect a panic where the checked forms give None.
 */
#include <gtest/gtest.h>

#include <climits>
#include <ctime>

#include "nusk/time/instant.hpp"
#include "panic_regex.hpp"
#include "test_sink.hpp"

using nusk::sys::unix::time::Timespec;
using nusk::time::Instant;
using test_support::panic_regex;
using vesh::time::Duration;

namespace {

Instant at(vesh::i64 sec, vesh::i64 nsec) {
  return Instant(nusk::sys::unix::time::inner::Instant(Timespec(sec, nsec)));
}

}  // namespace

TEST(Instant, ReadingsNeverGoBackwards) {
  Instant prev = Instant::now();
  for (int i = 0; i < 10'000; ++i) {
    Instant next = Instant::now();
    // Equal neighbours pass, since two calls may fall within one clock tick.
    ASSERT_LE(prev, next);
    prev = next;
  }
  EXPECT_LT(prev.elapsed(), Duration::from_secs(60));
}

TEST(Instant, ReadsTheMonotonicClock) {
  timespec before, after;
  clock_gettime(CLOCK_MONOTONIC, &before);
  Instant now = Instant::now();
  clock_gettime(CLOCK_MONOTONIC, &after);
  EXPECT_LE(Timespec(before), now.as_inner().timespec());
  EXPECT_LE(now.as_inner().timespec(), Timespec(after));
}

TEST(Instant, DurationSinceForms) {
  Instant early = at(10, 900'000'000), late = at(12, 100'000'000);
  // 12.1 s - 10.9 s = 1.2 s: the nanoseconds borrow one second.
  EXPECT_EQ(late.duration_since(early), Duration(1, 200'000'000));
  EXPECT_EQ(late - early, Duration(1, 200'000'000));
  EXPECT_EQ(early.checked_duration_since(late), vesh::None);
  EXPECT_EQ(early.saturating_duration_since(late), Duration::ZERO);
  EXPECT_EQ(early.duration_since(early), Duration::ZERO);
}

TEST(Instant, DurationArithmetic) {
  Instant t = at(10, 900'000'000);
  EXPECT_EQ(t + Duration(0, 200'000'000), at(11, 100'000'000));
  // The result is -1 ns, held as second -1 plus 999,999,999 ns: the nanosecond part stays
  // non-negative.
  EXPECT_EQ(t - Duration(10, 900'000'001), at(-1, 999'999'999));
  t += Duration::from_secs(5);
  t -= Duration::from_millis(900);
  EXPECT_EQ(t, at(15, 0));
  EXPECT_EQ(t.checked_add(Duration(vesh::u64(LLONG_MAX), 0)), vesh::None);
  // 15 - 2^63 would fit a signed 64-bit second count, yet None is expected: the duration's own
  // seconds exceed LLONG_MAX.
  EXPECT_EQ(t.checked_sub(Duration(vesh::u64(LLONG_MAX) + 1, 0)), vesh::None);
}

TEST(InstantDeathTest, WrongOrderAndOverflowPanic) {
  Instant early = at(1, 0), late = at(2, 0);
  EXPECT_DEATH((void)early.duration_since(late), panic_regex("supplied instant is later than self"));
  EXPECT_DEATH((void)(early - late), panic_regex("supplied instant is later than self"));
  EXPECT_DEATH((void)(late + Duration(vesh::u64(LLONG_MAX) + 1, 0)),
               panic_regex("overflow when adding duration to instant"));
  // EXPECT_DEATH runs its statement in a child process, so `late` keeps its value here.
  EXPECT_DEATH({ late += Duration(vesh::u64(LLONG_MAX), 0); }, panic_regex("overflow when adding duration to instant"));
  // Borrowing a second for the 1 ns would go below LLONG_MIN.
  EXPECT_DEATH((void)(at(LLONG_MIN, 0) - Duration(0, 1)),
               panic_regex("overflow when subtracting duration from instant"));
  EXPECT_DEATH({ early -= Duration(vesh::u64(LLONG_MAX) + 1, 0); },
               panic_regex("overflow when subtracting duration from instant"));
}

TEST(Instant, DebugShowsTheRawReading) {
  EXPECT_EQ(test_support::format_with<vesh::fmt::Debug>(at(3, 42), [](vesh::fmt::Formatter&) {}),
            "Instant { tv_sec: 3, tv_nsec: 42 }");
  EXPECT_EQ(test_support::format_with<vesh::fmt::Debug>(
                at(3, 42), [](vesh::fmt::Formatter& f) { f.set_flags(vesh::fmt::ALTERNATE); }),
            "Instant {\n    tv_sec: 3,\n    tv_nsec: 42,\n}");
}
