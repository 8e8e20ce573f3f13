// The Linux clocks: `Timespec`, one C `timespec`, and the clock points
// `inner::Instant` (monotonic) and `inner::SystemTime` (wall clock) that
// nusk::time wraps.
//
//   using nusk::sys::unix::time::Timespec;
//   Timespec start = Timespec::now(CLOCK_MONOTONIC);
//   Timespec deadline = start.checked_add_duration(Duration::from_millis(5)).unwrap();
//   deadline.sub_timespec(start);   // Ok(5ms); Err(gap) when the order is reversed
//
// Threads (sleeping) and sockets (time-outs) use the same helpers to turn
// durations into C time values.
#pragma once

#include <cerrno>
#include <compare>
#include <time.h>

#include "vesh/config.hpp"
#include "vesh/fmt/error.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/result.hpp"
#include "vesh/time/duration.hpp"

namespace vesh::fmt {
class Formatter;
}

namespace nusk::sys::unix::time {

using vesh::i64;
using vesh::None;
using vesh::Option;
using vesh::u32;
using vesh::u64;
using vesh::time::Duration;

inline constexpr i64 NSEC_PER_SEC = 1'000'000'000;
inline constexpr i64 TIME_T_MAX = 0x7FFF'FFFF'FFFF'FFFF;

// Panics as unwrapping the clock's operating-system error does. A valid clock
// identifier never fails, so this stays off the fast path.
[[noreturn]] VORN_EXPORT VORN_COLD void clock_gettime_failed(int errno_value);

class Timespec {
 public:
  constexpr Timespec(i64 tv_sec, i64 tv_nsec) : t_{tv_sec, tv_nsec} {}
  constexpr explicit Timespec(::timespec t) : t_(t) {}
  static constexpr Timespec zero() { return Timespec(0, 0); }

  // Reads `clock`. Through the vDSO this is a call into user space only.
  static Timespec now(clockid_t clock);

  constexpr i64 tv_sec() const { return t_.tv_sec; }
  constexpr i64 tv_nsec() const { return t_.tv_nsec; }
  // The C value, for calls that take a `const timespec*`.
  constexpr const ::timespec& raw() const { return t_; }

  // Ok(self - other) when self is not earlier; otherwise Err(other - self).
  constexpr vesh::Result<Duration, Duration> sub_timespec(const Timespec& other) const;
  // None when the result leaves the range of a signed 64-bit second count.
  constexpr Option<Timespec> checked_add_duration(const Duration& other) const;
  constexpr Option<Timespec> checked_sub_duration(const Duration& other) const;

  friend constexpr bool operator==(const Timespec& a, const Timespec& b) {
    return a.t_.tv_sec == b.t_.tv_sec && a.t_.tv_nsec == b.t_.tv_nsec;
  }
  friend constexpr std::strong_ordering operator<=>(const Timespec& a, const Timespec& b) {
    if (auto c = a.t_.tv_sec <=> b.t_.tv_sec; c != 0) return c;
    return a.t_.tv_nsec <=> b.t_.tv_nsec;
  }

 private:
  ::timespec t_;
};

inline Timespec Timespec::now(clockid_t clock) {
  ::timespec t{0, 0};
  if (VORN_UNLIKELY(::clock_gettime(clock, &t) != 0)) clock_gettime_failed(errno);
  return Timespec(t);
}

constexpr vesh::Result<Duration, Duration> Timespec::sub_timespec(const Timespec& other) const {
  if (*this >= other) {
    // The true difference fits 64 unsigned bits even where the signed
    // subtraction would overflow, so it is taken modulo 2^64.
    u64 secs;
    u32 nsec;
    if (t_.tv_nsec >= other.t_.tv_nsec) {
      secs = static_cast<u64>(t_.tv_sec) - static_cast<u64>(other.t_.tv_sec);
      nsec = static_cast<u32>(t_.tv_nsec - other.t_.tv_nsec);
    } else {
      secs = static_cast<u64>(t_.tv_sec) - static_cast<u64>(other.t_.tv_sec) - 1;
      nsec = static_cast<u32>(t_.tv_nsec + NSEC_PER_SEC - other.t_.tv_nsec);
    }
    return vesh::Ok(Duration(secs, nsec));
  }
  vesh::Result<Duration, Duration> reverse = other.sub_timespec(*this);
  if (reverse.is_ok()) return vesh::Err(reverse.value_unchecked());
  return vesh::Ok(reverse.error_unchecked());
}

constexpr Option<Timespec> Timespec::checked_add_duration(const Duration& other) const {
  if (other.as_secs() > static_cast<u64>(TIME_T_MAX)) return None;
  i64 secs;
  if (__builtin_add_overflow(t_.tv_sec, static_cast<i64>(other.as_secs()), &secs)) return None;
  // Both parts are below 10^9, so their sum cannot overflow.
  i64 nsec = t_.tv_nsec + static_cast<i64>(other.subsec_nanos());
  if (nsec >= NSEC_PER_SEC) {
    nsec -= NSEC_PER_SEC;
    if (__builtin_add_overflow(secs, i64{1}, &secs)) return None;
  }
  return Timespec(secs, nsec);
}

constexpr Option<Timespec> Timespec::checked_sub_duration(const Duration& other) const {
  if (other.as_secs() > static_cast<u64>(TIME_T_MAX)) return None;
  i64 secs;
  if (__builtin_sub_overflow(t_.tv_sec, static_cast<i64>(other.as_secs()), &secs)) return None;
  i64 nsec = t_.tv_nsec - static_cast<i64>(other.subsec_nanos());
  if (nsec < 0) {
    nsec += NSEC_PER_SEC;
    if (__builtin_sub_overflow(secs, i64{1}, &secs)) return None;
  }
  return Timespec(secs, nsec);
}

namespace inner {

// A point on the monotonic clock.
class Instant {
 public:
  constexpr explicit Instant(Timespec t) : t_(t) {}

  static Instant now() { return Instant(Timespec::now(CLOCK_MONOTONIC)); }

  // None when `other` is later.
  constexpr Option<Duration> checked_sub_instant(const Instant& other) const {
    return t_.sub_timespec(other.t_).ok();
  }
  constexpr Option<Instant> checked_add_duration(const Duration& other) const {
    return t_.checked_add_duration(other).map([](Timespec t) { return Instant(t); });
  }
  constexpr Option<Instant> checked_sub_duration(const Duration& other) const {
    return t_.checked_sub_duration(other).map([](Timespec t) { return Instant(t); });
  }

  constexpr const Timespec& timespec() const { return t_; }

  friend constexpr bool operator==(const Instant&, const Instant&) = default;
  friend constexpr std::strong_ordering operator<=>(const Instant&, const Instant&) = default;

  // "Instant { tv_sec: 1, tv_nsec: 2 }".
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

 private:
  Timespec t_;
};

// A point on the wall clock.
class SystemTime {
 public:
  constexpr explicit SystemTime(Timespec t) : t_(t) {}

  static SystemTime now() { return SystemTime(Timespec::now(CLOCK_REALTIME)); }

  // Ok(self - other), or Err(other - self) when `other` is later.
  constexpr vesh::Result<Duration, Duration> sub_time(const SystemTime& other) const {
    return t_.sub_timespec(other.t_);
  }
  constexpr Option<SystemTime> checked_add_duration(const Duration& other) const {
    return t_.checked_add_duration(other).map([](Timespec t) { return SystemTime(t); });
  }
  constexpr Option<SystemTime> checked_sub_duration(const Duration& other) const {
    return t_.checked_sub_duration(other).map([](Timespec t) { return SystemTime(t); });
  }

  constexpr const Timespec& timespec() const { return t_; }

  friend constexpr bool operator==(const SystemTime&, const SystemTime&) = default;
  friend constexpr std::strong_ordering operator<=>(const SystemTime&, const SystemTime&) = default;

  // "SystemTime { tv_sec: 1, tv_nsec: 2 }".
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

 private:
  Timespec t_;
};

inline constexpr SystemTime UNIX_EPOCH{Timespec::zero()};

}  // namespace inner

}  // namespace nusk::sys::unix::time
