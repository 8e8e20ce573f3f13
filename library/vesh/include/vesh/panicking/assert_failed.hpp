// The panic of a failed equality assertion (VORN_ASSERT_EQ / VORN_ASSERT_NE
// of vesh/assert.hpp):
//
//   assertion failed: `(left == right)`
//     left: `1`,
//    right: `2`: custom message
//
// The templates only erase the two values' Debug functions and call one
// exported function, so each assertion site stays small.
#pragma once

#include "vesh/config.hpp"
#include "vesh/fmt/arguments.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/fmt/format_args.hpp"
#include "vesh/fmt/format_string.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/panic/location.hpp"

namespace vesh::panicking {

enum class AssertKind : u8 { Eq, Ne };

// Panics with the message above; `message`, when not null, follows ": ".
[[noreturn]] VORN_EXPORT VORN_COLD void assert_failed_inner(AssertKind kind, const fmt::ArgumentV1& left,
                                                            const fmt::ArgumentV1& right,
                                                            const fmt::Arguments* message, panic::Location loc);

template <class L, class R>
[[noreturn]] VORN_COLD void assert_failed(AssertKind kind, const L& left, const R& right,
                                          panic::Location loc = panic::Location::caller()) {
  static_assert(fmt::Implements<fmt::Debug, L> && fmt::Implements<fmt::Debug, R>,
                "the values of an equality assertion must implement Debug");
  assert_failed_inner(kind, fmt::argument<fmt::Debug>(left), fmt::argument<fmt::Debug>(right), nullptr, loc);
}

template <class L, class R, fmt::FixedString S, class... Args>
[[noreturn]] VORN_COLD void assert_failed(AssertKind kind, const L& left, const R& right, fmt::FormatString<S> fs,
                                          const Args&... args) {
  static_assert(fmt::Implements<fmt::Debug, L> && fmt::Implements<fmt::Debug, R>,
                "the values of an equality assertion must implement Debug");
  assert_failed_inner(kind, fmt::argument<fmt::Debug>(left), fmt::argument<fmt::Debug>(right),
                      &fmt::format_args(fs, args...).as_arguments(), fs.location());
}

// Equality assertions for library code: on failure they panic with both
// values and the caller's location.
//
//   vesh::panicking::assert_eq(pthread_mutex_init(&m, &attr), 0);
template <class L, class R>
constexpr void assert_eq(const L& left, const R& right, panic::Location loc = panic::Location::caller()) {
  if (VORN_UNLIKELY(!(left == right))) assert_failed(AssertKind::Eq, left, right, loc);
}
template <class L, class R>
constexpr void assert_ne(const L& left, const R& right, panic::Location loc = panic::Location::caller()) {
  if (VORN_UNLIKELY(left == right)) assert_failed(AssertKind::Ne, left, right, loc);
}

// The panic of a failed VORN_ASSERT: the condition's text, or the caller's
// formatted message.
[[noreturn]] inline VORN_COLD void assert_condition_failed(str text, panic::Location loc = panic::Location::caller()) {
  panic(text, loc);
}
template <fmt::FixedString S, class... Args>
[[noreturn]] VORN_COLD void assert_condition_failed(str, fmt::FormatString<S> fs, const Args&... args) {
  panic_fmt(fmt::format_args(fs, args...), fs.location());
}

}  // namespace vesh::panicking
