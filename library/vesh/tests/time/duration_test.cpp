/*
 * Checks a time span kept as whole seconds plus nanoseconds below one second: how it is built from
 * integer counts, how it compares, how its arithmetic carries and borrows between the two parts,
 * and how it prints. Tables of cases cover results that come back as values, and death tests cover
 * those that panic, each in a child process so the run goes on afterwards. Compile-time checks
 * hold the line on which argument types are accepted, so breaking one stops the build instead of
 * failing a test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "panic_regex.hpp"
#include "test_sink.hpp"
#include "vesh/time/duration.hpp"

using vesh::None;
using vesh::Option;
using vesh::u32;
using vesh::u64;
using vesh::time::Duration;
using test_support::panic_regex;

namespace {

// The largest count of seconds; together with 999'999'999 nanoseconds it makes Duration::MAX, so
// most overflow cases start from here.
constexpr u64 U64_MAX = ~u64{0};

// Durations are usable in constant expressions, operators included.
static_assert(Duration::from_millis(1'500) + Duration(0, 500'000'000) == Duration::from_secs(2));
// Evaluated left to right: a quarter of a second is 250 ms, and doubling it gives 500 ms.
static_assert(Duration::SECOND / 4 * 2 == Duration::from_millis(500));

Duration ns(u64 n) { return Duration::from_nanos(n); }

// Formats through Debug with the options set on the formatter first. With no precision the text
// shows just the fraction digits it needs, such as 1.5 and not 1.500.
std::string debug(Duration d, vesh::Option<vesh::usize> precision = None, vesh::u32 flags = 0) {
  return test_support::format_with<vesh::fmt::Debug>(d, [&](vesh::fmt::Formatter& f) {
    f.set_precision(precision);
    f.set_flags(flags);
  });
}

}  // namespace

namespace vesh::time {
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Duration. It prints the raw parts and not the Debug text, so failure messages do not rely on the
// formatting tested below.
void PrintTo(const Duration& d, std::ostream* os) {
  *os << d.as_secs() << "s+" << d.subsec_nanos() << "ns";
}
}  // namespace vesh::time

TEST(Duration, NewNormalises) {
  // 2'500'000'001 nanoseconds hold two whole seconds, so 5 becomes 7 and 500'000'001 remain.
  Duration d(5, 2'500'000'001);
  EXPECT_EQ(d.as_secs(), 7u);
  EXPECT_EQ(d.subsec_nanos(), 500'000'001u);
  // The largest seconds with the largest remainder still fit; one nanosecond more carries into the
  // seconds and panics.
  EXPECT_EQ(Duration(U64_MAX, 999'999'999), Duration::MAX);
  EXPECT_DEATH((void)Duration(U64_MAX, 1'000'000'000), panic_regex("overflow in Duration::new"));
}

TEST(Duration, ConstructorsAndAccessors) {
  // 3'000'123 µs is 3 s and 123 µs. The sub-second accessors truncate, so those 123 µs count as 0
  // ms.
  Duration d = Duration::from_micros(3'000'123);
  EXPECT_EQ(d.as_secs(), 3u);
  EXPECT_EQ(d.subsec_micros(), 123u);
  EXPECT_EQ(d.subsec_millis(), 0u);
  EXPECT_EQ(Duration::from_millis(1'234).subsec_nanos(), 234'000'000u);
  // The total does not fit in 64 bits, so the expected value is widened to u128 before the
  // multiplication, not after it.
  EXPECT_EQ(Duration::MAX.as_nanos(), vesh::u128{U64_MAX} * 1'000'000'000 + 999'999'999);
  EXPECT_EQ(Duration::from_millis(1'500).as_millis(), 1'500u);
  EXPECT_DOUBLE_EQ(Duration::from_millis(1'500).as_secs_f64(), 1.5);
  EXPECT_TRUE(Duration::ZERO.is_zero());
  EXPECT_FALSE(Duration::NANOSECOND.is_zero());
  EXPECT_LT(Duration(1, 999'999'999), Duration(2, 0));
  EXPECT_LT(Duration(1, 1), Duration(1, 2));
}

TEST(Duration, CheckedArithmetic) {
  struct Case {
    const char* name;
    Option<Duration> got;
    Option<Duration> want;
  };
  // Some rows are built so that only the carry decides. U64_MAX is divisible by 3, so U64_MAX / 3
  // seconds times 3 just fits, but 999'999'999 ns times 3 carries 2 s more and overflows. In "mul
  // carry to max" the seconds double to U64_MAX - 1 and the two halves supply the last one. For
  // division, 7 s + 3 ns by 2 gives 3 s, the second left over becomes 500'000'000 ns, and 3 / 2
  // adds 1.
  const Case cases[] = {
      {"add carries nanos", ns(999'999'999).checked_add(ns(1)), Duration(1, 0)},
      {"add to max", Duration::MAX.checked_add(ns(0)), Duration::MAX},
      {"add seconds overflow", Duration(U64_MAX, 0).checked_add(Duration(1, 0)), None},
      {"add carry overflow", Duration(U64_MAX, 999'999'999).checked_add(ns(1)), None},
      {"sub borrows", Duration(1, 0).checked_sub(ns(1)), ns(999'999'999)},
      {"sub to zero", Duration(3, 5).checked_sub(Duration(3, 5)), Duration::ZERO},
      {"sub below zero", Duration::ZERO.checked_sub(ns(1)), None},
      {"sub borrow below zero", Duration(0, 5).checked_sub(ns(6)), None},
      {"mul carries nanos", Duration(1, 500'000'000).checked_mul(3), Duration(4, 500'000'000)},
      {"mul max nanos", ns(999'999'999).checked_mul(0xFFFF'FFFF), Duration(4'294'967'290, 705'032'705)},
      {"mul by zero", Duration::MAX.checked_mul(0), Duration::ZERO},
      {"mul seconds overflow", Duration(U64_MAX / 2 + 1, 0).checked_mul(2), None},
      {"mul carry overflow", Duration(U64_MAX / 3, 999'999'999).checked_mul(3), None},
      {"mul carry to max", Duration(U64_MAX / 2, 500'000'000).checked_mul(2), Duration(U64_MAX, 0)},
      {"div carries remainder", Duration(1, 0).checked_div(3), ns(333'333'333)},
      {"div keeps remainder nanos", Duration(7, 3).checked_div(2), Duration(3, 500'000'001)},
      {"div max by max", Duration::MAX.checked_div(0xFFFF'FFFF), Duration(4'294'967'297, 0)},
      {"div by zero", Duration(1, 0).checked_div(0), None},
      // Scalars wider than 32 bits are taken whole.
      {"mul by a 64-bit scalar", Duration(1, 1).checked_mul(u64{5'000'000'000}), Duration(5'000'000'005, 0)},
      {"mul nanos by the widest", ns(999'999'999).checked_mul(U64_MAX),
       Duration(18'446'744'055'262'807'541u, 290'448'385)},
      {"mul wide overflow", Duration(2, 0).checked_mul(U64_MAX), None},
      {"div by a 64-bit scalar", Duration(7, 0).checked_div(vesh::i64{5'000'000'000}), ns(1)},
      {"div carry by the widest", Duration(U64_MAX - 1, 0).checked_div(U64_MAX), ns(999'999'999)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Presence is compared first and the parts are read only when both sides hold a value, so a
    // wrong None is reported without reading an empty option, and the remaining rows still run.
    EXPECT_EQ(c.got.is_some(), c.want.is_some());
    if (c.got.is_some() && c.want.is_some()) {
      EXPECT_EQ(c.got->as_secs(), c.want->as_secs());
      EXPECT_EQ(c.got->subsec_nanos(), c.want->subsec_nanos());
    }
  }
}

// Results out of range clamp to MAX or ZERO; the last line checks that a result in range is left
// alone.
TEST(Duration, SaturatingArithmetic) {
  EXPECT_EQ(Duration::MAX.saturating_add(ns(1)), Duration::MAX);
  EXPECT_EQ(Duration::ZERO.saturating_sub(ns(1)), Duration::ZERO);
  EXPECT_EQ(Duration::MAX.saturating_mul(2), Duration::MAX);
  EXPECT_EQ(ns(2).saturating_sub(ns(1)), ns(1));
}

TEST(Duration, OperatorsMatchCheckedForms) {
  // The nanoseconds add up to 1'200'000'000, which carries one second.
  Duration d = Duration(1, 600'000'000) + Duration(0, 600'000'000);
  EXPECT_EQ(d, Duration(2, 200'000'000));
  // The right side is 2.3 s - 0.2 s = 2.1 s, leaving 0.1 s of the 2.2 s.
  d -= Duration(2, 300'000'000) - Duration(0, 200'000'000);
  EXPECT_EQ(d, ns(100'000'000));
  d *= 15;
  EXPECT_EQ(d, Duration(1, 500'000'000));
  EXPECT_EQ(2 * d, Duration(3, 0));
  // Each part divides with truncation: 1.5s / 3 is one nanosecond short.
  d /= 3;
  // The whole second gives 333'333'333 ns and the half gives 166'666'666 ns; each drops its own
  // fraction, hence 499'999'999.
  EXPECT_EQ(d, ns(499'999'999));
  // Restores the lost nanosecond, making exactly half a second. The next line then adds d to
  // itself, so the operator must cope with both operands being the same object.
  d += ns(1);
  d += d;
  EXPECT_EQ(d, Duration::SECOND);
}

// GoogleTest runs suites whose names end in DeathTest ahead of the others. Each operator is tried
// in its binary and its compound form, which must panic with the same text.
TEST(DurationDeathTest, OperatorsPanicWithFixedMessages) {
  const Duration max = Duration::MAX;
  EXPECT_DEATH((void)(Duration(U64_MAX, 0) + Duration(1, 0)), panic_regex("overflow when adding durations"));
  EXPECT_DEATH({ Duration d = max; d += ns(1); }, panic_regex("overflow when adding durations"));
  EXPECT_DEATH((void)(Duration::ZERO - ns(1)), panic_regex("overflow when subtracting durations"));
  // This panics only because a default-constructed Duration is zero.
  EXPECT_DEATH({ Duration d; d -= ns(1); }, panic_regex("overflow when subtracting durations"));
  EXPECT_DEATH((void)(max * 2), panic_regex("overflow when multiplying duration by scalar"));
  EXPECT_DEATH((void)(2 * max), panic_regex("overflow when multiplying duration by scalar"));
  EXPECT_DEATH({ Duration d = max; d *= 2; }, panic_regex("overflow when multiplying duration by scalar"));
  // The same division through checked_div gives None instead of a panic.
  EXPECT_DEATH((void)(max / 0), panic_regex("divide by zero error when dividing duration by scalar"));
  EXPECT_DEATH({ Duration d = max; d /= 0; }, panic_regex("divide by zero error when dividing duration by scalar"));
}

TEST(DurationDeathTest, PanicReportsTheLineOfTheOperator) {
  // The panicking expression must stay on the line directly below this one; anything put between
  // them makes the expected number wrong.
  const int line = __LINE__ + 1;
  EXPECT_DEATH((void)(Duration::ZERO - ns(1)), "duration_test\\.cpp:" + std::to_string(line) + ":");
}

TEST(Duration, DebugForm) {
  using vesh::Some;
  using vesh::usize;
  struct Case {
    Duration d;
    Option<usize> precision;
    const char* want;
  };
  // The unit is picked from the value before rounding: 999'999 ns is 999.999 µs, and at two digits
  // it prints as 1000.00µs and does not move up to 1.00ms. A tie goes up, as 1.25 s at one digit
  // gives 1.3s. Precision beyond nine digits pads with zeros.
  const Case cases[] = {
      {Duration::ZERO, None, "0ns"},
      {ns(7), None, "7ns"},
      {ns(1'500), None, "1.5µs"},
      {ns(1'000'000), None, "1ms"},
      {ns(1'000'001), None, "1.000001ms"},
      {Duration(1, 0), None, "1s"},
      {Duration(1, 500'000'000), None, "1.5s"},
      {Duration(1, 1), None, "1.000000001s"},
      {Duration(1, 999'000'000), Some(usize{2}), "2.00s"},
      {Duration(1, 500'000'000), Some(usize{0}), "2s"},
      {Duration(1, 499'999'999), Some(usize{0}), "1s"},
      {Duration(1, 250'000'000), Some(usize{1}), "1.3s"},
      {Duration(1, 240'000'000), Some(usize{1}), "1.2s"},
      {Duration(1, 0), Some(usize{3}), "1.000s"},
      {Duration(1, 5), Some(usize{12}), "1.000000005000s"},
      {ns(999'999), Some(usize{2}), "1000.00µs"},
      {ns(999'500), Some(usize{0}), "1000µs"},
      {ns(1'234'567), Some(usize{3}), "1.235ms"},
      // The carry out of the largest number of seconds still prints exactly.
      {Duration::MAX, Some(usize{0}), "18446744073709551616s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(debug(c.d, c.precision), c.want);
  }
  // The plus flag puts a sign on zero too.
  EXPECT_EQ(debug(Duration(1, 500'000'000), None, vesh::fmt::SIGN_PLUS), "+1.5s");
  EXPECT_EQ(debug(Duration::ZERO, None, vesh::fmt::SIGN_PLUS), "+0ns");
}

// Counts of any integer type are taken whole: never wrapped, never cut.
TEST(Duration, CountsAreNeverWrapped) {
  // The nanoseconds exceed 32 bits and hold five whole seconds, so 3 becomes 8 with 7 left.
  EXPECT_EQ(Duration(vesh::i64{3}, vesh::u64{5'000'000'007}), Duration(8, 7));
  EXPECT_EQ(Duration(vesh::u8{1}, short{2}), Duration(1, 2));
  EXPECT_EQ(Duration::from_millis(vesh::i64{1'500}), Duration(1, 500'000'000));
  EXPECT_EQ(Duration::from_nanos(U64_MAX).as_secs(), U64_MAX / 1'000'000'000);

  // Wrapping each expression in a function delays it until the child process of the death test
  // calls it.
  struct Case {
    std::function<void()> make;
    const char* message;
  };
  const Case cases[] = {
      {[] { (void)Duration(-1, 0); }, "negative seconds in Duration::new"},
      {[] { (void)Duration(0, -1); }, "negative nanoseconds in Duration::new"},
      {[] { (void)Duration::from_secs(-1); }, "negative value in Duration::from_secs"},
      {[] { (void)Duration::from_millis(vesh::i64{-5}); }, "negative value in Duration::from_millis"},
      {[] { (void)Duration::from_micros(-5); }, "negative value in Duration::from_micros"},
      {[] { (void)Duration::from_nanos(-5); }, "negative value in Duration::from_nanos"},
      {[] { (void)Duration(U64_MAX, U64_MAX); }, "overflow in Duration::new"},
  };
  // The file name after the message shows that the panic is reported at the caller, not inside the
  // header.
  for (const Case& c : cases) EXPECT_DEATH(c.make(), panic_regex(c.message) + ".*duration_test\\.cpp:");
}

// The scalars of *, / and their checked_ and saturating_ forms are whole
// counts too: a negative one panics where it was written.
TEST(Duration, ScalarsAreNeverWrapped) {
  Duration d = Duration::from_millis(1'500);
  EXPECT_EQ(d * vesh::i64{2}, Duration::from_secs(3));
  EXPECT_EQ(short{2} * d, Duration::from_secs(3));
  // 1.5 s times five thousand million: the half second alone contributes 2'500'000'000 s through
  // the carry.
  EXPECT_EQ(d * u64{5'000'000'000}, Duration::from_secs(7'500'000'000));
  EXPECT_EQ(d / vesh::u8{2}, Duration::from_millis(750));
  EXPECT_EQ(d.saturating_mul(U64_MAX), Duration::MAX);

  struct Case {
    std::function<void()> run;
    const char* message;
  };
  // The checked_ and saturating_ forms panic here as well and do not return None or clamp. A
  // wrapped -1 would become U64_MAX, and one second times that is a valid duration, so the mistake
  // would pass unnoticed.
  const Case cases[] = {
      {[] { (void)(Duration::SECOND * -2); }, "negative scalar when multiplying duration"},
      {[] { (void)(vesh::i64{-1} * Duration::SECOND); }, "negative scalar when multiplying duration"},
      {[] { Duration x = Duration::SECOND; x *= -1; }, "negative scalar when multiplying duration"},
      {[] { (void)Duration::SECOND.checked_mul(-3); }, "negative scalar when multiplying duration"},
      {[] { (void)Duration::SECOND.saturating_mul(-3); }, "negative scalar when multiplying duration"},
      {[] { (void)(Duration::SECOND / -2); }, "negative scalar when dividing duration"},
      {[] { Duration x = Duration::SECOND; x /= short{-1}; }, "negative scalar when dividing duration"},
      {[] { (void)Duration::SECOND.checked_div(-3); }, "negative scalar when dividing duration"},
  };
  for (const Case& c : cases) EXPECT_DEATH(c.run(), panic_regex(c.message) + ".*duration_test\\.cpp:");
}

// The types are template parameters so that a missing overload makes the concept false; written
// with concrete types it would be a compile error.
template <class D, class S>
concept MultipliesBy = requires(D d, S s) { d * s; };
template <class D, class S>
concept DividesBy = requires(D d, S s) { d / s; };
template <class D, class S>
concept CheckedMultipliesBy = requires(D d, S s) { d.checked_mul(s); };
static_assert(MultipliesBy<Duration, int> && MultipliesBy<Duration, vesh::u64> && DividesBy<Duration, long>);
static_assert(!MultipliesBy<Duration, double> && !MultipliesBy<Duration, float> && !DividesBy<Duration, double>);
// bool and char are integral types in C++, so they have to be excluded separately from the
// floating-point ones.
static_assert(!MultipliesBy<Duration, bool> && !MultipliesBy<Duration, char> && !CheckedMultipliesBy<Duration, double>);

// Made explicitly only, and from integers only.
template <class D>
concept FromBraces = requires(void (*take)(D)) { take({1, 2}); };
// Braces could build the argument silently if the two-part constructor were not explicit.
static_assert(!FromBraces<Duration>);
static_assert(!std::is_convertible_v<int, Duration>);
static_assert(!std::is_constructible_v<Duration, double, int> && !std::is_constructible_v<Duration, int, float>);
static_assert(!std::is_constructible_v<Duration, bool, int> && !std::is_constructible_v<Duration, char, int>);
template <class D>
concept FromFloatSeconds = requires { D::from_secs(1.5); };
// 1.5 must be rejected, not truncated to one second.
static_assert(!FromFloatSeconds<Duration>);

TEST(Duration, DisplayIsTheDebugText) {
  test_support::StringSink sink;
  vesh::fmt::Formatter f{vesh::fmt::WriteRef(sink)};
  for (Duration d : {Duration::from_millis(1'500), Duration::from_nanos(7), Duration(0, 1'000'001)}) {
    // The formatter keeps writing to the same sink, so without this the second text would follow
    // the first, as in "1.5s7ns".
    sink.text.clear();
    ASSERT_TRUE(vesh::fmt::Display<Duration>::fmt(d, f).is_ok());
    EXPECT_EQ(sink.text, debug(d));
  }
}
