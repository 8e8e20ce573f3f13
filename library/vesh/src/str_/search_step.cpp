// Debug of SearchStep: the variant's name and its byte range.

#include "vesh/str_/pattern/search_step.hpp"

#include "vesh/fmt/arguments.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/fmt/traits.hpp"

namespace vesh::str_::pattern {

// Prints Done as a bare name and the other kinds as a name with a byte range, so a Match from 2 to
// 5 reads Match(2, 5).
fmt::Result SearchStep::debug(fmt::Formatter& f) const {
  if (kind == Kind::Done) return f.write_str("Done");
  const str match[] = {"Match(", ", ", ")"};
  const str reject[] = {"Reject(", ", ", ")"};
  const fmt::ArgumentV1 args[] = {fmt::argument<fmt::Display>(start), fmt::argument<fmt::Display>(end)};
  // Any kind besides Done and Match comes out as Reject.
  return f.write_fmt(fmt::Arguments(kind == Kind::Match ? match : reject, args));
}

}  // namespace vesh::str_::pattern
