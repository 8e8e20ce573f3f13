// Assertions: `VORN_ASSERT`, `VORN_ASSERT_EQ`, `VORN_ASSERT_NE` and their
// `VORN_DEBUG_` forms, which panic when a condition does not hold.
//
//   VORN_ASSERT(n < len);                             // "assertion failed: n < len"
//   VORN_ASSERT_EQ(rc, 0, "closing {} failed"_f, name);
//
// Macros are not namespaced; this header is where programs find them
// (vesh/assert.hpp documents them).
#pragma once

#include "vesh/assert.hpp"
