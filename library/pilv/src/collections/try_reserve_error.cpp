// Display and Debug of `TryReserveError`.

#include "pilv/collections/try_reserve_error.hpp"

#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/formatter.hpp"

namespace pilv::collections {

using vesh::fmt::Formatter;
using vesh::fmt::Result;

Result TryReserveError::display(Formatter& f) const {
  VORN_TRY(f.write_str("memory allocation failed"));
  return f.write_str(kind_ == Kind::CapacityOverflow ? " because the computed capacity exceeded the collection's maximum"
                                                     : " because the memory allocator returned a error");
}

Result TryReserveError::debug(Formatter& f) const {
  if (kind_ == Kind::CapacityOverflow) return f.write_str("CapacityOverflow");
  return f.debug_struct("AllocError").field("layout", layout_).field("non_exhaustive", vesh::Unit{}).finish();
}

}  // namespace pilv::collections
