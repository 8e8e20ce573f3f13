// Display and Debug of the allocation vocabulary.
//
// The two structured Debug forms are written out by hand in the shape of the
// structured builders: compact "Name { field: value }" and, under `{:#?}`,
// one field per line indented by four spaces with a trailing comma.

#include "vesh/alloc/alloc_error.hpp"
#include "vesh/alloc/layout.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/fmt/traits.hpp"

namespace vesh::alloc {

fmt::Result LayoutErr::display(fmt::Formatter& f) const { return f.pad("invalid parameters to Layout::from_size_align"); }

fmt::Result LayoutErr::debug(fmt::Formatter& f) const {
  return f.write_str(f.alternate() ? "LayoutErr {\n    private: (),\n}" : "LayoutErr { private: () }");
}

fmt::Result Layout::debug(fmt::Formatter& f) const {
  bool pretty = f.alternate();
  VORN_TRY(f.write_str(pretty ? "Layout {\n    size_: " : "Layout { size_: "));
  VORN_TRY(fmt::format_with<fmt::Display>(size_, f));
  VORN_TRY(f.write_str(pretty ? ",\n    align_: " : ", align_: "));
  VORN_TRY(fmt::format_with<fmt::Display>(align_, f));
  return f.write_str(pretty ? ",\n}" : " }");
}

fmt::Result AllocError::display(fmt::Formatter& f) const { return f.pad("memory allocation failed"); }

fmt::Result AllocError::debug(fmt::Formatter& f) const { return f.write_str("AllocError"); }

}  // namespace vesh::alloc
