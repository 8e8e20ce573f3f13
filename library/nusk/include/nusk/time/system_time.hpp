// `SystemTime`: a point on the wall clock, measured against `UNIX_EPOCH`,
// and `SystemTimeError`, the answer when two such times are in the wrong
// order.
//
//   using namespace nusk::time;
//   Result<Duration, SystemTimeError> since = SystemTime::now().duration_since(UNIX_EPOCH);
//   since.unwrap().as_secs();   // seconds since 1970-01-01 00:00:00 UTC
//
// The wall clock may be set back, so a comparison in the wrong direction is
// a value, never a panic: the error carries how far the other time lies
// after this one.
#pragma once

#include <compare>

#include "nusk/sys/unix/time.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/error.hpp"
#include "vesh/option.hpp"
#include "vesh/panic/located.hpp"
#include "vesh/result.hpp"
#include "vesh/str.hpp"
#include "vesh/time/duration.hpp"

namespace nusk::time {

using vesh::time::Duration;

class SystemTimeError {
 public:
  constexpr explicit SystemTimeError(Duration duration) : duration_(duration) {}

  // How far the second time lies after the first.
  constexpr Duration duration() const { return duration_; }
  static constexpr vesh::str description() { return "other time was not earlier than self"; }

  // "second time provided was later than self", padded.
  VORN_EXPORT vesh::fmt::Result display(vesh::fmt::Formatter& f) const;
  // "SystemTimeError(1.5s)".
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

  friend constexpr bool operator==(const SystemTimeError&, const SystemTimeError&) = default;

 private:
  Duration duration_;
};

class SystemTime {
 public:
  static SystemTime now() { return SystemTime(sys::unix::time::inner::SystemTime::now()); }

  // Ok(self - earlier), or Err holding how far `earlier` lies after self.
  constexpr vesh::Result<Duration, SystemTimeError> duration_since(const SystemTime& earlier) const {
    vesh::Result<Duration, Duration> r = inner_.sub_time(earlier.inner_);
    if (r.is_ok()) return vesh::Ok(r.value_unchecked());
    return vesh::Err(SystemTimeError(r.error_unchecked()));
  }
  // The time since this one; Err when this time lies in the future.
  vesh::Result<Duration, SystemTimeError> elapsed() const { return now().duration_since(*this); }

  constexpr vesh::Option<SystemTime> checked_add(const Duration& duration) const {
    return inner_.checked_add_duration(duration).map(
        [](sys::unix::time::inner::SystemTime t) { return SystemTime(t); });
  }
  constexpr vesh::Option<SystemTime> checked_sub(const Duration& duration) const {
    return inner_.checked_sub_duration(duration).map(
        [](sys::unix::time::inner::SystemTime t) { return SystemTime(t); });
  }

  constexpr SystemTime& operator+=(vesh::panic::Located<Duration> rhs);
  constexpr SystemTime& operator-=(vesh::panic::Located<Duration> rhs);

  friend constexpr bool operator==(const SystemTime&, const SystemTime&) = default;
  friend constexpr std::strong_ordering operator<=>(const SystemTime&, const SystemTime&) = default;

  // "SystemTime { tv_sec: .., tv_nsec: .. }", the raw clock reading.
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return inner_.debug(f); }

  constexpr const sys::unix::time::inner::SystemTime& as_inner() const { return inner_; }
  constexpr explicit SystemTime(sys::unix::time::inner::SystemTime inner) : inner_(inner) {}

 private:
  sys::unix::time::inner::SystemTime inner_;
};

// 1970-01-01 00:00:00 UTC.
inline constexpr SystemTime UNIX_EPOCH{sys::unix::time::inner::UNIX_EPOCH};

// Panics with "overflow when adding duration to instant".
constexpr SystemTime operator+(const SystemTime& lhs, vesh::panic::Located<Duration> rhs) {
  return lhs.checked_add(rhs.value).expect("overflow when adding duration to instant", rhs.location);
}
// Panics with "overflow when subtracting duration from instant".
constexpr SystemTime operator-(const SystemTime& lhs, vesh::panic::Located<Duration> rhs) {
  return lhs.checked_sub(rhs.value).expect("overflow when subtracting duration from instant", rhs.location);
}

constexpr SystemTime& SystemTime::operator+=(vesh::panic::Located<Duration> rhs) { return *this = *this + rhs; }
constexpr SystemTime& SystemTime::operator-=(vesh::panic::Located<Duration> rhs) { return *this = *this - rhs; }

}  // namespace nusk::time
