// The message of a failed equality assertion.

#include "vesh/panicking/assert_failed.hpp"

#include "vesh/fmt/traits.hpp"
#include "vesh/panicking.hpp"

namespace vesh::panicking {

// Builds the report of a failed equality assertion from literal pieces interleaved with arguments
// and hands it to panic_fmt. Both operands arrive already wrapped for formatting, so nothing here
// depends on their types.
void assert_failed_inner(AssertKind kind, const fmt::ArgumentV1& left, const fmt::ArgumentV1& right,
                         const fmt::Arguments* message, panic::Location loc) {
  str op = kind == AssertKind::Eq ? "==" : "!=";
  if (message == nullptr) {
    const str pieces[] = {"assertion failed: `(left ", " right)`\n  left: `", "`,\n right: `", "`"};
    const fmt::ArgumentV1 args[] = {fmt::argument<fmt::Display>(op), left, right};
    // Control must not come back from here: the code below dereferences message, which is null on
    // this path.
    panic_fmt(fmt::Arguments(pieces, args), loc);
  }
  const str pieces[] = {"assertion failed: `(left ", " right)`\n  left: `", "`,\n right: `", "`: "};
  const fmt::ArgumentV1 args[] = {fmt::argument<fmt::Display>(op), left, right, fmt::argument<fmt::Display>(*message)};
  panic_fmt(fmt::Arguments(pieces, args), loc);
}

}  // namespace vesh::panicking
