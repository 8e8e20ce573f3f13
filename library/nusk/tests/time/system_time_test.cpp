/*
 * Checks SystemTime against the real-time clock, on fixed times around UNIX_EPOCH, and in its text
 * forms. Unlike Instant, a difference taken in the wrong order comes back as an Err that carries
 * the distance, so these tests unwrap either side. Overflow gives None from the checked forms and
 * a panic from the operators.
 */
#include <gtest/gtest.h>

#include <climits>
#include <ctime>

#include "nusk/time/system_time.hpp"
#include "panic_regex.hpp"
#include "test_sink.hpp"

using nusk::sys::unix::time::Timespec;
using nusk::time::SystemTime;
using nusk::time::SystemTimeError;
using nusk::time::UNIX_EPOCH;
using test_support::panic_regex;
using vesh::time::Duration;

namespace {

SystemTime at(vesh::i64 sec, vesh::i64 nsec) {
  return SystemTime(nusk::sys::unix::time::inner::SystemTime(Timespec(sec, nsec)));
}

// Formats `value` through the chosen trait; without a width the formatter gets None, so no padding
// is asked for.
template <template <class> class Trait, class T>
std::string text(const T& value, vesh::Option<vesh::usize> width = vesh::None) {
  return test_support::format_with<Trait>(value, [&](vesh::fmt::Formatter& f) { f.set_width(width); });
}

}  // namespace

TEST(SystemTime, NowIsTheWallClock) {
  timespec before;
  clock_gettime(CLOCK_REALTIME, &before);
  Duration since = SystemTime::now().duration_since(UNIX_EPOCH).unwrap();
  // Only whole seconds are compared, so the nanoseconds of the earlier reading don't matter.
  EXPECT_GE(since.as_secs(), vesh::u64(before.tv_sec));
  EXPECT_LT(since.as_secs(), vesh::u64(before.tv_sec) + 60);
  EXPECT_TRUE(UNIX_EPOCH.elapsed().is_ok());
}

TEST(SystemTime, DurationSinceInBothDirections) {
  EXPECT_EQ(UNIX_EPOCH.duration_since(UNIX_EPOCH).unwrap(), Duration::ZERO);
  SystemTime early = at(100, 250'000'000), late = at(101, 0);
  EXPECT_EQ(late.duration_since(early).unwrap(), Duration(0, 750'000'000));
  auto wrong = early.duration_since(late);
  ASSERT_TRUE(wrong.is_err());
  EXPECT_EQ(wrong.unwrap_err().duration(), Duration(0, 750'000'000));
  // A time in the future has not elapsed.
  SystemTime future = SystemTime::now() + Duration::from_secs(3600);
  auto elapsed = future.elapsed();
  ASSERT_TRUE(elapsed.is_err());
  // The distance is 3600 s less the time between the two clock readings; 3500 leaves 100 s for a
  // slow run.
  EXPECT_GT(elapsed.unwrap_err().duration(), Duration::from_secs(3500));
}

TEST(SystemTime, BeforeTheEpoch) {
  SystemTime t = UNIX_EPOCH - Duration(1, 500'000'000);
  // -1.5 s is stored as -2 s plus 500,000,000 ns, because nanoseconds count forward from the
  // second.
  EXPECT_EQ(t, at(-2, 500'000'000));
  EXPECT_EQ(UNIX_EPOCH.duration_since(t).unwrap(), Duration(1, 500'000'000));
  EXPECT_EQ(t.duration_since(UNIX_EPOCH).unwrap_err().duration(), Duration(1, 500'000'000));
}

TEST(SystemTime, CheckedArithmetic) {
  SystemTime t = UNIX_EPOCH;
  t += Duration::from_secs(10);
  t -= Duration::from_millis(1);
  EXPECT_EQ(t, at(9, 999'000'000));
  // The extra nanosecond carries into a second count already at LLONG_MAX.
  EXPECT_EQ(at(LLONG_MAX, 999'999'999).checked_add(Duration(0, 1)), vesh::None);
  // 0 - 2^63 equals LLONG_MIN, but a duration with more than LLONG_MAX seconds is refused.
  EXPECT_EQ(UNIX_EPOCH.checked_sub(Duration(vesh::u64(LLONG_MAX) + 1, 0)), vesh::None);
}

TEST(SystemTimeDeathTest, OverflowPanicsWithTheInstantMessages) {
  EXPECT_DEATH((void)(at(LLONG_MAX, 0) + Duration::from_secs(1)),
               panic_regex("overflow when adding duration to instant"));
  EXPECT_DEATH((void)(at(LLONG_MIN, 0) - Duration::from_secs(1)),
               panic_regex("overflow when subtracting duration from instant"));
}

TEST(SystemTime, TextForms) {
  EXPECT_EQ(text<vesh::fmt::Debug>(at(1, 2)), "SystemTime { tv_sec: 1, tv_nsec: 2 }");
  SystemTimeError e(Duration(1, 500'000'000));
  EXPECT_EQ(text<vesh::fmt::Debug>(e), "SystemTimeError(1.5s)");
  EXPECT_EQ(text<vesh::fmt::Display>(e), "second time provided was later than self");
  // The message has 40 characters, so width 44 adds four spaces on the right.
  EXPECT_EQ(text<vesh::fmt::Display>(e, vesh::usize{44}), "second time provided was later than self    ");
  EXPECT_EQ(SystemTimeError::description(), vesh::str("other time was not earlier than self"));
}
