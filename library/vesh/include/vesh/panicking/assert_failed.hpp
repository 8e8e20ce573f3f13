// Equality assertions: `assert_eq` and `assert_ne` panic with both values.
//
//   vesh::panicking::assert_eq(pthread_mutex_init(&m, &attr), 0);
//   // on failure: "assertion failed: `(left == right)`\n  left: `22`,\n right: `0`"
//
// The values are shown in their Debug form; the panic reports the caller.
#pragma once

#include "vesh/config.hpp"
#include "vesh/fmt/arguments.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/panic/location.hpp"
#include "vesh/primitives.hpp"

namespace vesh::panicking {

enum class AssertKind : u8 { Eq, Ne };

// Panics with "assertion failed: `(left == right)`" (or `!=`) followed by the
// two formatted values.
[[noreturn]] VORN_EXPORT VORN_COLD void assert_failed_inner(AssertKind kind, const fmt::ArgumentV1& left,
                                                            const fmt::ArgumentV1& right, panic::Location loc);

template <class L, class R>
[[noreturn]] VORN_NOINLINE void assert_failed(AssertKind kind, const L& left, const R& right,
                                              panic::Location loc = panic::Location::caller()) {
  assert_failed_inner(kind, fmt::argument<fmt::Debug>(left), fmt::argument<fmt::Debug>(right), loc);
}

template <class L, class R>
constexpr void assert_eq(const L& left, const R& right, panic::Location loc = panic::Location::caller()) {
  if (VORN_UNLIKELY(!(left == right))) assert_failed(AssertKind::Eq, left, right, loc);
}

template <class L, class R>
constexpr void assert_ne(const L& left, const R& right, panic::Location loc = panic::Location::caller()) {
  if (VORN_UNLIKELY(left == right)) assert_failed(AssertKind::Ne, left, right, loc);
}

}  // namespace vesh::panicking
