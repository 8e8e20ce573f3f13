// `Duration`: a span of time, whole seconds and nanoseconds below one second.
//
//   using vesh::time::Duration;
//   Duration d = Duration::from_millis(1500);   // 1.5s
//   d + Duration(0, 500'000'000);                // 2s
//   d.checked_sub(Duration::from_secs(2));       // None
//   Duration::ZERO - Duration::from_nanos(1);    // panics "overflow when subtracting durations"
//
// The operators panic on overflow with the caller's location; the checked_
// forms answer None and the saturating_ forms stop at ZERO or MAX. Display
// and Debug pick the largest fitting unit: 1.5s, 1ms, 1.000001ms, 7ns.
// Durations are made explicitly, from counts that are never wrapped:
// `Duration(-1, 0)` panics, `Duration(1.5, 0)` does not compile. The
// scalars of `*`, `/` and their checked_ and saturating_ forms are taken the
// same way: `d * -2` panics "negative scalar when multiplying duration" at
// the caller, `d * 1.5` does not compile, and `d * 5'000'000'000` is the
// exact product.
#pragma once

#include <compare>
#include <concepts>
#include <type_traits>

#include "vesh/config.hpp"
#include "vesh/fmt/error.hpp"
#include "vesh/option.hpp"
#include "vesh/panic/located.hpp"
#include "vesh/panic/location.hpp"
#include "vesh/primitives.hpp"

namespace vesh::fmt {
class Formatter;
}

namespace vesh::time {

namespace detail {
// A count of time units: an integer, not a bool or a character.
template <class T>
concept WholeCount = std::integral<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
                     !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> && !std::is_same_v<T, char32_t> &&
                     !std::is_same_v<T, wchar_t> && sizeof(T) <= sizeof(u64);

// The scalar of a multiplication or division, any whole count, with the
// place it was written: operators cannot take a defaulted location. A
// negative count is kept as such for the operation to report, since its
// message names the operation; floating-point values do not convert.
struct Scalar {
  u64 magnitude;
  bool negative;
  panic::Location location;

  template <WholeCount I>
  constexpr Scalar(I count, panic::Location loc = panic::Location::caller())
      : magnitude(0), negative(false), location(loc) {
    if constexpr (std::is_signed_v<I>) negative = count < 0;
    if (!negative) magnitude = static_cast<u64>(count);
  }
  template <std::floating_point F>
  Scalar(F, panic::Location = panic::Location::caller()) = delete;

  // The count, or a panic with `message` at the caller when it is negative.
  constexpr u64 whole(const char* message) const {
    if (negative) option::expect_failed(message, location);
    return magnitude;
  }
};

inline constexpr const char* NEGATIVE_MULTIPLIER = "negative scalar when multiplying duration";
inline constexpr const char* NEGATIVE_DIVISOR = "negative scalar when dividing duration";
}  // namespace detail

inline constexpr u32 NANOS_PER_SEC = 1'000'000'000;
inline constexpr u32 NANOS_PER_MILLI = 1'000'000;
inline constexpr u32 NANOS_PER_MICRO = 1'000;
inline constexpr u64 MILLIS_PER_SEC = 1'000;
inline constexpr u64 MICROS_PER_SEC = 1'000'000;

class Duration {
 public:
  static const Duration ZERO;
  static const Duration MAX;
  static const Duration SECOND;
  static const Duration MILLISECOND;
  static const Duration MICROSECOND;
  static const Duration NANOSECOND;

  constexpr Duration() : secs_(0), nanos_(0) {}
  // `secs` seconds plus `nanos` nanoseconds; whole seconds in `nanos` carry
  // over. Explicit, so that `{1, 2}` is not silently a Duration. The counts
  // are integers of any width and sign, never wrapped: a negative count
  // panics with "negative seconds in Duration::new" (or "negative
  // nanoseconds ..."), seconds that overflow with "overflow in
  // Duration::new", at the caller's location (in a constant expression,
  // both are compile errors). Floating-point counts do not compile.
  template <detail::WholeCount S, detail::WholeCount N>
  explicit constexpr Duration(S secs, N nanos, panic::Location loc = panic::Location::caller())
      : secs_(whole(secs, "negative seconds in Duration::new", loc)), nanos_(0) {
    u64 n = whole(nanos, "negative nanoseconds in Duration::new", loc);
    if (__builtin_add_overflow(secs_, n / NANOS_PER_SEC, &secs_)) option::expect_failed("overflow in Duration::new", loc);
    nanos_ = static_cast<u32>(n % NANOS_PER_SEC);
  }

  // A whole number of one unit; a negative count panics as above.
  template <detail::WholeCount I>
  static constexpr Duration from_secs(I secs, panic::Location loc = panic::Location::caller()) {
    return Duration(Normalized{}, whole(secs, "negative value in Duration::from_secs", loc), 0);
  }
  template <detail::WholeCount I>
  static constexpr Duration from_millis(I count, panic::Location loc = panic::Location::caller()) {
    u64 millis = whole(count, "negative value in Duration::from_millis", loc);
    return Duration(Normalized{}, millis / MILLIS_PER_SEC, static_cast<u32>(millis % MILLIS_PER_SEC) * NANOS_PER_MILLI);
  }
  template <detail::WholeCount I>
  static constexpr Duration from_micros(I count, panic::Location loc = panic::Location::caller()) {
    u64 micros = whole(count, "negative value in Duration::from_micros", loc);
    return Duration(Normalized{}, micros / MICROS_PER_SEC, static_cast<u32>(micros % MICROS_PER_SEC) * NANOS_PER_MICRO);
  }
  template <detail::WholeCount I>
  static constexpr Duration from_nanos(I count, panic::Location loc = panic::Location::caller()) {
    u64 nanos = whole(count, "negative value in Duration::from_nanos", loc);
    return Duration(Normalized{}, nanos / NANOS_PER_SEC, static_cast<u32>(nanos % NANOS_PER_SEC));
  }

  constexpr bool is_zero() const { return secs_ == 0 && nanos_ == 0; }
  // Whole seconds; the fraction is in the subsec_ accessors.
  constexpr u64 as_secs() const { return secs_; }
  constexpr u32 subsec_millis() const { return nanos_ / NANOS_PER_MILLI; }
  constexpr u32 subsec_micros() const { return nanos_ / NANOS_PER_MICRO; }
  constexpr u32 subsec_nanos() const { return nanos_; }
  // The whole span in one unit; u128 holds every Duration exactly.
  constexpr u128 as_millis() const { return u128{secs_} * MILLIS_PER_SEC + nanos_ / NANOS_PER_MILLI; }
  constexpr u128 as_micros() const { return u128{secs_} * MICROS_PER_SEC + nanos_ / NANOS_PER_MICRO; }
  constexpr u128 as_nanos() const { return u128{secs_} * NANOS_PER_SEC + nanos_; }
  constexpr f64 as_secs_f64() const { return static_cast<f64>(secs_) + static_cast<f64>(nanos_) / NANOS_PER_SEC; }
  constexpr f32 as_secs_f32() const { return static_cast<f32>(secs_) + static_cast<f32>(nanos_) / NANOS_PER_SEC; }

  constexpr Option<Duration> checked_add(Duration rhs) const {
    Duration out;
    if (add(*this, rhs, out)) return out;
    return None;
  }
  constexpr Option<Duration> checked_sub(Duration rhs) const {
    Duration out;
    if (sub(*this, rhs, out)) return out;
    return None;
  }
  // None on overflow (and division by zero); a negative scalar panics.
  constexpr Option<Duration> checked_mul(detail::Scalar rhs) const {
    Duration out;
    if (mul(*this, rhs.whole(detail::NEGATIVE_MULTIPLIER), out)) return out;
    return None;
  }
  constexpr Option<Duration> checked_div(detail::Scalar rhs) const {
    Duration out;
    if (div(*this, rhs.whole(detail::NEGATIVE_DIVISOR), out)) return out;
    return None;
  }

  constexpr Duration saturating_add(Duration rhs) const {
    Duration out;
    return add(*this, rhs, out) ? out : max_value();
  }
  constexpr Duration saturating_sub(Duration rhs) const {
    Duration out;
    return sub(*this, rhs, out) ? out : Duration();
  }
  constexpr Duration saturating_mul(detail::Scalar rhs) const {
    Duration out;
    return mul(*this, rhs.whole(detail::NEGATIVE_MULTIPLIER), out) ? out : max_value();
  }

  constexpr Duration& operator+=(panic::Located<Duration> rhs);
  constexpr Duration& operator-=(panic::Located<Duration> rhs);
  constexpr Duration& operator*=(detail::Scalar rhs);
  constexpr Duration& operator/=(detail::Scalar rhs);

  friend constexpr bool operator==(const Duration&, const Duration&) = default;
  friend constexpr std::strong_ordering operator<=>(const Duration&, const Duration&) = default;

  // "1.5s", "1ms", "7ns"; a precision fixes the number of fraction digits
  // (rounded half up), the `+` flag writes "+" first.
  VORN_EXPORT fmt::Result debug(fmt::Formatter& f) const;
  // The same text: a span of time reads the same to a user.
  fmt::Result display(fmt::Formatter& f) const { return debug(f); }

 private:
  struct Normalized {};
  // `count` as u64: a negative one panics with `negative` at `loc`.
  template <class I>
  static constexpr u64 whole(I count, const char* negative, panic::Location loc) {
    if constexpr (std::is_signed_v<I>)
      if (count < 0) option::expect_failed(negative, loc);
    return static_cast<u64>(count);
  }
  static constexpr Duration max_value() { return Duration(Normalized{}, ~u64{0}, NANOS_PER_SEC - 1); }

  constexpr Duration(Normalized, u64 secs, u32 nanos) : secs_(secs), nanos_(nanos) {}

  // The arithmetic proper, shared by the checked forms and the operators;
  // false on overflow. They fill an out-parameter rather than answer an
  // Option so that the operators stay usable in constant expressions.
  static constexpr bool add(Duration a, Duration b, Duration& out) {
    u64 secs;
    if (__builtin_add_overflow(a.secs_, b.secs_, &secs)) return false;
    u32 nanos = a.nanos_ + b.nanos_;
    if (nanos >= NANOS_PER_SEC) {
      nanos -= NANOS_PER_SEC;
      if (__builtin_add_overflow(secs, u64{1}, &secs)) return false;
    }
    out = Duration(Normalized{}, secs, nanos);
    return true;
  }
  static constexpr bool sub(Duration a, Duration b, Duration& out) {
    u64 secs;
    if (__builtin_sub_overflow(a.secs_, b.secs_, &secs)) return false;
    u32 nanos;
    if (a.nanos_ >= b.nanos_) {
      nanos = a.nanos_ - b.nanos_;
    } else {
      if (__builtin_sub_overflow(secs, u64{1}, &secs)) return false;
      nanos = a.nanos_ + NANOS_PER_SEC - b.nanos_;
    }
    out = Duration(Normalized{}, secs, nanos);
    return true;
  }
  static constexpr bool mul(Duration a, u64 rhs, Duration& out) {
    u64 extra_secs;
    u32 nanos;
    if (rhs <= ~u32{0}) {
      // Below 10^9 * 2^32, so the nanosecond product fits 64 bits.
      u64 total_nanos = u64{a.nanos_} * rhs;
      extra_secs = total_nanos / NANOS_PER_SEC;
      nanos = static_cast<u32>(total_nanos % NANOS_PER_SEC);
    } else {
      // Below 10^9 * 2^64, so the carried seconds fit 64 bits.
      u128 total_nanos = u128{a.nanos_} * rhs;
      extra_secs = static_cast<u64>(total_nanos / NANOS_PER_SEC);
      nanos = static_cast<u32>(total_nanos % NANOS_PER_SEC);
    }
    u64 secs;
    if (__builtin_mul_overflow(a.secs_, rhs, &secs)) return false;
    if (__builtin_add_overflow(secs, extra_secs, &secs)) return false;
    out = Duration(Normalized{}, secs, nanos);
    return true;
  }
  static constexpr bool div(Duration a, u64 rhs, Duration& out) {
    if (rhs == 0) return false;
    u64 secs = a.secs_ / rhs;
    // The remainder is below rhs, so carry * 10^9 / rhs is below 10^9 and
    // the sum below stays under one second; the product fits 64 bits while
    // rhs does 32.
    u64 carry = a.secs_ - secs * rhs;
    u32 extra_nanos = rhs <= ~u32{0} ? static_cast<u32>(carry * NANOS_PER_SEC / rhs)
                                     : static_cast<u32>(u128{carry} * NANOS_PER_SEC / rhs);
    out = Duration(Normalized{}, secs, static_cast<u32>(a.nanos_ / rhs) + extra_nanos);
    return true;
  }

  friend constexpr Duration operator+(Duration lhs, panic::Located<Duration> rhs);
  friend constexpr Duration operator-(Duration lhs, panic::Located<Duration> rhs);
  friend constexpr Duration operator*(Duration lhs, detail::Scalar rhs);
  friend constexpr Duration operator*(detail::Scalar lhs, Duration rhs);
  friend constexpr Duration operator/(Duration lhs, detail::Scalar rhs);

  u64 secs_;
  u32 nanos_;
};

inline constexpr Duration Duration::ZERO{};
inline constexpr Duration Duration::MAX = Duration::max_value();
inline constexpr Duration Duration::SECOND = Duration::from_secs(1);
inline constexpr Duration Duration::MILLISECOND = Duration::from_millis(1);
inline constexpr Duration Duration::MICROSECOND = Duration::from_micros(1);
inline constexpr Duration Duration::NANOSECOND = Duration::from_nanos(1);

constexpr Duration operator+(Duration lhs, panic::Located<Duration> rhs) {
  Duration out;
  if (!Duration::add(lhs, rhs.value, out)) option::expect_failed("overflow when adding durations", rhs.location);
  return out;
}
constexpr Duration operator-(Duration lhs, panic::Located<Duration> rhs) {
  Duration out;
  if (!Duration::sub(lhs, rhs.value, out)) option::expect_failed("overflow when subtracting durations", rhs.location);
  return out;
}
constexpr Duration operator*(Duration lhs, detail::Scalar rhs) {
  Duration out;
  if (!Duration::mul(lhs, rhs.whole(detail::NEGATIVE_MULTIPLIER), out))
    option::expect_failed("overflow when multiplying duration by scalar", rhs.location);
  return out;
}
constexpr Duration operator*(detail::Scalar lhs, Duration rhs) { return rhs * lhs; }
constexpr Duration operator/(Duration lhs, detail::Scalar rhs) {
  Duration out;
  if (!Duration::div(lhs, rhs.whole(detail::NEGATIVE_DIVISOR), out))
    option::expect_failed("divide by zero error when dividing duration by scalar", rhs.location);
  return out;
}

constexpr Duration& Duration::operator+=(panic::Located<Duration> rhs) { return *this = *this + rhs; }
constexpr Duration& Duration::operator-=(panic::Located<Duration> rhs) { return *this = *this - rhs; }
constexpr Duration& Duration::operator*=(detail::Scalar rhs) { return *this = *this * rhs; }
constexpr Duration& Duration::operator/=(detail::Scalar rhs) { return *this = *this / rhs; }

}  // namespace vesh::time
