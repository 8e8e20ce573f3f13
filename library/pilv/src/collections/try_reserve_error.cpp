// Display and Debug of `TryReserveError`.

#include "pilv/collections/try_reserve_error.hpp"

#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/formatter.hpp"

namespace pilv::collections {

using vesh::fmt::Formatter;
using vesh::fmt::Result;

// One piece through `pad`, so that width, alignment and precision apply to
// the whole message as they do for every other error value.
Result TryReserveError::display(Formatter& f) const {
  return f.pad(kind_ == Kind::CapacityOverflow
                   ? "memory allocation failed because the computed capacity exceeded the collection's maximum"
                   : "memory allocation failed because the memory allocator returned a error");
}

Result TryReserveError::debug(Formatter& f) const {
  if (kind_ == Kind::CapacityOverflow) return f.write_str("CapacityOverflow");
  return f.debug_struct("AllocError").field("layout", layout_).field("non_exhaustive", vesh::Unit{}).finish();
}

}  // namespace pilv::collections
