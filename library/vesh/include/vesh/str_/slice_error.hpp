// The panics of failed string slicing.
//
//   vesh::str("héllo").slice(0, 2);
//   // panics "byte index 2 is not a char boundary; it is inside 'é' (bytes 1..3) of `héllo`"
//
// The text in the message is cut to 256 bytes (and marked "[...]"), so a
// failure on a huge string does not print it whole.
#pragma once

#include "vesh/config.hpp"
#include "vesh/panic/location.hpp"
#include "vesh/panicking.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str_/core.hpp"

namespace vesh::str_ {

// Panics for slicing `s` from `begin` to `end`, one of which is out of
// bounds, in the wrong order, or not on a character boundary.
[[noreturn]] VORN_EXPORT VORN_COLD void slice_error_fail(str s, usize begin, usize end,
                                                         panic::Location loc = panic::Location::caller());

}  // namespace vesh::str_
