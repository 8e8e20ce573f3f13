// Display and Debug of the allocation vocabulary.

#include "vesh/alloc/alloc_error.hpp"
#include "vesh/alloc/layout.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/fmt/traits.hpp"

namespace vesh::alloc {

// Fixed texts and small structures for the allocation errors and the layout. The Display forms
// hand one constant sentence to `pad`, while the Debug forms use the struct builder or, for
// AllocError, write the bare name.
fmt::Result LayoutErr::display(fmt::Formatter& f) const { return f.pad("invalid parameters to Layout::from_size_align"); }

fmt::Result LayoutErr::debug(fmt::Formatter& f) const {
  // No member is read: a Unit value fills the single field.
  return f.debug_struct("LayoutErr").field("private", Unit{}).finish();
}

fmt::Result Layout::debug(fmt::Formatter& f) const {
  // The labels keep their trailing underscores in the output.
  return f.debug_struct("Layout").field("size_", size_).field("align_", align_).finish();
}

fmt::Result AllocError::display(fmt::Formatter& f) const { return f.pad("memory allocation failed"); }

fmt::Result AllocError::debug(fmt::Formatter& f) const { return f.write_str("AllocError"); }

}  // namespace vesh::alloc
