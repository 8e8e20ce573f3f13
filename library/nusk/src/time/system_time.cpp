// The text forms of `SystemTimeError`.

#include "nusk/time/system_time.hpp"

#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/traits.hpp"

namespace nusk::time {

// Goes through pad, so the formatter's width applies.
vesh::fmt::Result SystemTimeError::display(vesh::fmt::Formatter& f) const {
  return f.pad("second time provided was later than self");
}

// Shows the stored duration, which the display text leaves out.
vesh::fmt::Result SystemTimeError::debug(vesh::fmt::Formatter& f) const {
  return f.debug_tuple("SystemTimeError").field(duration_).finish();
}

}  // namespace nusk::time
