// The panic of a failed equality assertion.

#include "vesh/panicking/assert_failed.hpp"

#include "vesh/panicking.hpp"

namespace vesh::panicking {

// Reports a failed equality assertion that carries no message of the caller's. The operator is
// already part of the first literal piece, which leaves the two operands as the only arguments for
// panic_fmt.
void assert_failed_inner(AssertKind kind, const fmt::ArgumentV1& left, const fmt::ArgumentV1& right,
                         panic::Location loc) {
  const str pieces[] = {kind == AssertKind::Eq ? str("assertion failed: `(left == right)`\n  left: `")
                                               : str("assertion failed: `(left != right)`\n  left: `"),
                        "`,\n right: `", "`"};
  const fmt::ArgumentV1 args[] = {left, right};
  panic_fmt(fmt::Arguments(pieces, args), loc);
}

}  // namespace vesh::panicking
