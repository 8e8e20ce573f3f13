// Display and Debug of CharTryFromError.

#include "vesh/char_/convert.hpp"

#include "vesh/fmt/builders.hpp"

#include "vesh/fmt/formatter.hpp"

namespace vesh::char_::convert {

fmt::Result CharTryFromError::display(fmt::Formatter& f) const { return f.pad(description()); }
fmt::Result CharTryFromError::debug(fmt::Formatter& f) const {
  return f.debug_tuple("CharTryFromError").field(Unit{}).finish();
}

}  // namespace vesh::char_::convert
