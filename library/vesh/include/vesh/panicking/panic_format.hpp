// `panic("..."_f, args...)`: a panic with a formatted message that reports
// its caller's position without a macro.
//
//   vesh::panicking::panic("index {} out of range for {}"_f, i, len);
//
// The format string is taken by value: its copy is made at the call site and
// records that position (see vesh/fmt/format_string.hpp). The text-only
// `panic(str, Location)` of vesh/panicking.hpp stands beside it.
#pragma once

#include "vesh/fmt/format_args.hpp"
#include "vesh/fmt/format_string.hpp"
#include "vesh/panicking.hpp"

namespace vesh::panicking {

template <fmt::FixedString S, class... Args>
[[noreturn]] VORN_COLD void panic(fmt::FormatString<S> fs, const Args&... args) {
  panic_fmt(fmt::format_args(fs, args...), fs.location());
}

}  // namespace vesh::panicking
