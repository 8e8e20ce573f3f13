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

#include "vesh/fmt/error.hpp"

namespace vesh::fmt {
class Arguments;
}

namespace pilv::fmt {

VORN_EXPORT string::String format(const vesh::fmt::Arguments& args);

// The panic of a formatting function that reported an error.
[[noreturn]] VORN_EXPORT VORN_COLD void format_error(vesh::fmt::Error error);

}  // namespace pilv::fmt

#include "vesh/fmt/format_args.hpp"
#include "vesh/fmt/format_string.hpp"

namespace pilv::fmt {

// Formats a compile-time format string with its arguments into a new String:
//
//   pilv::String s = pilv::fmt::format("{} + {} = {:>4}"_f, 1, 2, 3);
//
// The string is compiled into the caller, with the first block sized as for
// a request (the estimate is a constant here).
template <vesh::fmt::FixedString S, class... Args>
string::String format(const vesh::fmt::FormatString<S>& fs, const Args&... args) {
  using Fs = vesh::fmt::FormatString<S>;
  constexpr vesh::usize capacity = [] {
    vesh::usize total = 0;
    for (vesh::usize i = 0; i < Fs::piece_count; ++i) total += Fs::pieces_data()[i].len();
    return vesh::fmt::Arguments::estimate_capacity(total, Fs::entry_count,
                                                   [] { return Fs::pieces_data()[0].is_empty(); });
  }();
  string::String out = string::String::with_capacity(capacity);
  if (VORN_UNLIKELY(vesh::fmt::write(out, fs, args...).is_err())) format_error(vesh::fmt::Error{});
  return out;
}

}  // namespace pilv::fmt

namespace pilv {
using fmt::format;
}  // namespace pilv
