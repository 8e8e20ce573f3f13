// The texts of a failed thread-local access.

#include "nusk/thread/local.hpp"

#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/result.hpp"

namespace nusk::thread {

// Goes through pad, so the formatter's width applies to the text.
vesh::fmt::Result AccessError::display(vesh::fmt::Formatter& f) const { return f.pad("already destroyed"); }

vesh::fmt::Result AccessError::debug(vesh::fmt::Formatter& f) const { return f.debug_struct("AccessError").finish(); }

namespace local {

// Never returns to the failed access. The location comes from the caller, so the report can name
// the access instead of this function.
void access_failed(vesh::panic::Location loc) {
  vesh::result::unwrap_failed_with("cannot access a Thread Local Storage value during or after destruction",
                                   AccessError{}, loc);
}

}  // namespace local

}  // namespace nusk::thread
