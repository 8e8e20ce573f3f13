// `Instant`: a point on the monotonic clock, for measuring elapsed time.
//
//   nusk::time::Instant start = nusk::time::Instant::now();
//   work();
//   nusk::time::Duration took = start.elapsed();
//
// Readings never go backwards, so `later - earlier` is a Duration; the other
// order panics with "supplied instant is later than self" unless asked
// through `checked_duration_since` or `saturating_duration_since`.
// `now()` is one clock_gettime through the vDSO: no lock, no system call.
#pragma once

#include <compare>

#include "nusk/sys/unix/time.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/error.hpp"
#include "vesh/option.hpp"
#include "vesh/panic/located.hpp"
#include "vesh/panic/location.hpp"
#include "vesh/time/duration.hpp"

namespace nusk::time {

using vesh::time::Duration;

class Instant {
 public:
  // The monotonic clock is monotonic on Linux, so its reading is used as it is.
  static Instant now() { return Instant(sys::unix::time::inner::Instant::now()); }

  // Panics with "supplied instant is later than self" when `earlier` is later.
  constexpr Duration duration_since(const Instant& earlier,
                                    vesh::panic::Location loc = vesh::panic::Location::caller()) const {
    return checked_duration_since(earlier).expect("supplied instant is later than self", loc);
  }
  constexpr vesh::Option<Duration> checked_duration_since(const Instant& earlier) const {
    return inner_.checked_sub_instant(earlier.inner_);
  }
  // Zero when `earlier` is later.
  constexpr Duration saturating_duration_since(const Instant& earlier) const {
    return checked_duration_since(earlier).unwrap_or(Duration());
  }
  // The time since this instant: now().duration_since(*this).
  Duration elapsed(vesh::panic::Location loc = vesh::panic::Location::caller()) const {
    return now().duration_since(*this, loc);
  }

  constexpr vesh::Option<Instant> checked_add(const Duration& duration) const {
    return inner_.checked_add_duration(duration).map([](sys::unix::time::inner::Instant t) { return Instant(t); });
  }
  constexpr vesh::Option<Instant> checked_sub(const Duration& duration) const {
    return inner_.checked_sub_duration(duration).map([](sys::unix::time::inner::Instant t) { return Instant(t); });
  }

  constexpr Instant& operator+=(vesh::panic::Located<Duration> rhs);
  constexpr Instant& operator-=(vesh::panic::Located<Duration> rhs);

  friend constexpr bool operator==(const Instant&, const Instant&) = default;
  friend constexpr std::strong_ordering operator<=>(const Instant&, const Instant&) = default;

  // "Instant { tv_sec: .., tv_nsec: .. }", the raw clock reading.
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return inner_.debug(f); }

  constexpr const sys::unix::time::inner::Instant& as_inner() const { return inner_; }
  constexpr explicit Instant(sys::unix::time::inner::Instant inner) : inner_(inner) {}

 private:
  sys::unix::time::inner::Instant inner_;
};

// Panics with "overflow when adding duration to instant".
constexpr Instant operator+(const Instant& lhs, vesh::panic::Located<Duration> rhs) {
  return lhs.checked_add(rhs.value).expect("overflow when adding duration to instant", rhs.location);
}
// Panics with "overflow when subtracting duration from instant".
constexpr Instant operator-(const Instant& lhs, vesh::panic::Located<Duration> rhs) {
  return lhs.checked_sub(rhs.value).expect("overflow when subtracting duration from instant", rhs.location);
}
// lhs.duration_since(rhs): panics when rhs is later.
constexpr Duration operator-(const Instant& lhs, vesh::panic::Located<Instant> rhs) {
  return lhs.duration_since(rhs.value, rhs.location);
}

constexpr Instant& Instant::operator+=(vesh::panic::Located<Duration> rhs) { return *this = *this + rhs; }
constexpr Instant& Instant::operator-=(vesh::panic::Located<Duration> rhs) { return *this = *this - rhs; }

}  // namespace nusk::time
