// Formatting into a new String.

#include "pilv/fmt/format.hpp"

#include "vesh/fmt/arguments.hpp"
#include "vesh/fmt/write.hpp"

namespace pilv::fmt {

string::String format(const vesh::fmt::Arguments& args) {
  string::String out = string::String::with_capacity(args.estimated_capacity());
  vesh::fmt::Result r = vesh::fmt::write(vesh::fmt::WriteRef(out), args);
  if (VORN_UNLIKELY(r.is_err())) format_error(r.error_unchecked());
  return out;
}

void format_error(vesh::fmt::Error error) {
  // What `expect` on the driver's result reports.
  vesh::result::unwrap_failed_with(vesh::str("a formatting trait implementation returned an error"), error,
                                   vesh::panic::Location::caller());
}

}  // namespace pilv::fmt
