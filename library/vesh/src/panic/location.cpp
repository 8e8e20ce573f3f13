// Display and Debug of source positions.

#include "vesh/panic/location.hpp"

#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/num.hpp"

namespace vesh::panic {

// Writes a source position as file:line:col, such as a.cpp:12:5, or as a struct with named fields
// for debugging.
fmt::Result Location::display(fmt::Formatter& f) const {
  // Each piece precedes its argument, so the empty one lets the text start with the file.
  const str pieces[] = {"", ":", ":"};
  const fmt::ArgumentV1 args[] = {fmt::argument<fmt::Display>(file_), fmt::argument<fmt::Display>(line_),
                                  fmt::argument<fmt::Display>(col_)};
  return f.write_fmt(fmt::Arguments(pieces, args));
}

fmt::Result Location::debug(fmt::Formatter& f) const {
  return f.debug_struct("Location").field("file", file_).field("line", line_).field("col", col_).finish();
}

}  // namespace vesh::panic
