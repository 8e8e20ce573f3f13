// The texts of `FromUtf16Error`.

#include "pilv/string/from_utf16_error.hpp"

#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/impls.hpp"

namespace pilv::string {

// Display passes its message through `pad`, so width and alignment apply to it, while Debug prints
// a tuple holding just the unit value.
vesh::fmt::Result FromUtf16Error::display(vesh::fmt::Formatter& f) const {
  return f.pad("invalid utf-16: lone surrogate found");
}

vesh::fmt::Result FromUtf16Error::debug(vesh::fmt::Formatter& f) const {
  return f.debug_tuple("FromUtf16Error").field(vesh::Unit{}).finish();
}

}  // namespace pilv::string
