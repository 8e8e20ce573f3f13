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
