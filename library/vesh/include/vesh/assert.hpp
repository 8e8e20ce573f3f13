// Assertions: panic when a condition does not hold.
//
//   VORN_ASSERT(n < len);                               // "assertion failed: n < len"
//   VORN_ASSERT(n < len, "{} is past the end"_f, n);    // the formatted message
//   VORN_ASSERT_EQ(rc, 0);                              // both values in the message
//   VORN_ASSERT_NE(p, nullptr, "no buffer for {}"_f, name);
//   VORN_DEBUG_ASSERT(...), VORN_DEBUG_ASSERT_EQ(...), VORN_DEBUG_ASSERT_NE(...)
//
// The equality forms print
//
//   assertion failed: `(left == right)`
//     left: `1`,
//    right: `2`
//
// (`!=` for VORN_ASSERT_NE), followed by ": " and the custom message when
// one is given. Each operand is evaluated exactly once. A custom message is
// a compiled format string ("..."_f). The debug forms check only when NDEBUG
// is not defined; otherwise they are compiled but never evaluated.
//
// A condition holding a top-level comma (a template argument list) must be
// parenthesised: VORN_ASSERT((std::is_same_v<A, B>)).
#pragma once

#include "vesh/fmt/format_string.hpp"
#include "vesh/panicking.hpp"
#include "vesh/panicking/assert_failed.hpp"

#define VORN_ASSERT(cond, ...)                                                                              \
  do {                                                                                                      \
    if (!(cond)) [[unlikely]]                                                                               \
      ::vesh::panicking::assert_condition_failed("assertion failed: " #cond __VA_OPT__(, ) __VA_ARGS__); \
  } while (false)

#define VORN_ASSERT_CMP_(kind, holds, left, right, ...)                                                    \
  do {                                                                                                     \
    const auto& vorn_left_ = (left);                                                                       \
    const auto& vorn_right_ = (right);                                                                     \
    if (!(holds)) [[unlikely]]                                                                             \
      ::vesh::panicking::assert_failed(::vesh::panicking::AssertKind::kind, vorn_left_,                    \
                                       vorn_right_ __VA_OPT__(, ) __VA_ARGS__);                            \
  } while (false)

#define VORN_ASSERT_EQ(left, right, ...) \
  VORN_ASSERT_CMP_(Eq, vorn_left_ == vorn_right_, left, right __VA_OPT__(, ) __VA_ARGS__)
#define VORN_ASSERT_NE(left, right, ...) \
  VORN_ASSERT_CMP_(Ne, !(vorn_left_ == vorn_right_), left, right __VA_OPT__(, ) __VA_ARGS__)

#ifdef NDEBUG
// Still compiled, so the operands stay checked and used, but never run.
#define VORN_DEBUG_ASSERT(...)  \
  do {                          \
    if (false) {                \
      VORN_ASSERT(__VA_ARGS__); \
    }                           \
  } while (false)
#define VORN_DEBUG_ASSERT_EQ(...)  \
  do {                             \
    if (false) {                   \
      VORN_ASSERT_EQ(__VA_ARGS__); \
    }                              \
  } while (false)
#define VORN_DEBUG_ASSERT_NE(...)  \
  do {                             \
    if (false) {                   \
      VORN_ASSERT_NE(__VA_ARGS__); \
    }                              \
  } while (false)
#else
#define VORN_DEBUG_ASSERT(...) VORN_ASSERT(__VA_ARGS__)
#define VORN_DEBUG_ASSERT_EQ(...) VORN_ASSERT_EQ(__VA_ARGS__)
#define VORN_DEBUG_ASSERT_NE(...) VORN_ASSERT_NE(__VA_ARGS__)
#endif
