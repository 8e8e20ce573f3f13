// The formatting module `nusk::fmt`: compiled format strings ("..."_f),
// `format` into a new String, `write` into any text sink, the formatting
// traits, `Formatter` and the structured Debug builders.
//
//   using namespace nusk::literals;
//   nusk::String s = nusk::fmt::format("{} + {} = {:>4}"_f, 1, 2, 3);
//   nusk::fmt::write(sink, "{:?}"_f, nusk::str("quoted"));   // any type with write_str
//
//   struct Point {
//     int x, y;
//     nusk::fmt::Result display(nusk::fmt::Formatter& f) const {
//       return nusk::fmt::write(f, "({}, {})"_f, x, y);
//     }
//     nusk::fmt::Result debug(nusk::fmt::Formatter& f) const {
//       return f.debug_struct("Point").field("x", x).field("y", y).finish();
//     }
//   };
//
// A type that cannot change implements a trait by specialising it with the
// qualified name, at namespace scope outside `nusk`:
//
//   template <> struct nusk::fmt::Display<Other> {
//     static nusk::fmt::Result fmt(const Other& v, nusk::fmt::Formatter& f);
//   };
//
// (the traits are the freestanding layer's templates, so a specialisation
// cannot be written by reopening `namespace nusk::fmt`). The engine and the
// format-string syntax are the freestanding layer's (vesh/fmt/,
// docs/format.md); `format` is the heap layer's (pilv/fmt/format.hpp).
//
// The literal operator `_f` is in `nusk::literals` (and `nusk::fmt::literals`),
// which a program brings into scope once: `using namespace nusk::literals;`.
#pragma once

#include "nusk/string.hpp"
#include "pilv/fmt/format.hpp"
#include "vesh/fmt/arguments.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/compound_impls.hpp"
#include "vesh/fmt/error.hpp"
#include "vesh/fmt/fixed_string.hpp"
#include "vesh/fmt/format_args.hpp"
#include "vesh/fmt/format_string.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/impls.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/fmt/write.hpp"

namespace nusk::fmt {

using pilv::fmt::format;
using vesh::fmt::Alignment;
using vesh::fmt::Arguments;
using vesh::fmt::argument;
using vesh::fmt::ArgumentV1;
using vesh::fmt::Binary;
using vesh::fmt::Debug;
using vesh::fmt::Display;
using vesh::fmt::Error;
using vesh::fmt::FixedString;
using vesh::fmt::format_args;
using vesh::fmt::format_with;
using vesh::fmt::FormatString;
using vesh::fmt::Formatter;
using vesh::fmt::Implements;
using vesh::fmt::LowerExp;
using vesh::fmt::LowerHex;
using vesh::fmt::Octal;
using vesh::fmt::Pointer;
using vesh::fmt::Result;
using vesh::fmt::UpperExp;
using vesh::fmt::UpperHex;
using vesh::fmt::Write;
using vesh::fmt::write;
using vesh::fmt::WriteRef;

namespace builders {
using vesh::fmt::builders::DebugList;
using vesh::fmt::builders::DebugMap;
using vesh::fmt::builders::DebugSet;
using vesh::fmt::builders::DebugStruct;
using vesh::fmt::builders::DebugTuple;
}  // namespace builders

inline namespace literals {
using vesh::fmt::literals::operator""_f;
}  // namespace literals

}  // namespace nusk::fmt

namespace nusk {

using fmt::format;

// `using namespace nusk::literals;` brings `_f` into scope; as with
// std::literals, `using namespace nusk;` brings it too.
inline namespace literals {
using vesh::fmt::literals::operator""_f;
}  // namespace literals

}  // namespace nusk
