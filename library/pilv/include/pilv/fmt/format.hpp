// `pilv::fmt::format`: formats a request into a new `String`.
//
//   pilv::String s = pilv::fmt::format(args);   // args: a vesh::fmt::Arguments
//
// The first block is sized from the literal text, so most results need no
// regrowth. A formatting function that reports an error panics with "a
// formatting trait implementation returned an error": a String sink itself
// never fails.
#pragma once

#include "pilv/string.hpp"
#include "vesh/config.hpp"

namespace vesh::fmt {
class Arguments;
}

namespace pilv::fmt {

VORN_EXPORT string::String format(const vesh::fmt::Arguments& args);

}  // namespace pilv::fmt

#include "vesh/fmt/format_args.hpp"
#include "vesh/fmt/format_string.hpp"

namespace pilv::fmt {

// Formats a compile-time format string with its arguments into a new String:
//
//   pilv::String s = pilv::fmt::format("{} + {} = {:>4}"_f, 1, 2, 3);
template <vesh::fmt::FixedString S, class... Args>
string::String format(const vesh::fmt::FormatString<S>& fs, const Args&... args) {
  return format(vesh::fmt::format_args(fs, args...).as_arguments());
}

}  // namespace pilv::fmt

namespace pilv {
using fmt::format;
}  // namespace pilv
