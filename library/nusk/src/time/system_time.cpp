// The text forms of `SystemTimeError`.

#include "nusk/time/system_time.hpp"

#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/traits.hpp"

namespace nusk::time {

vesh::fmt::Result SystemTimeError::display(vesh::fmt::Formatter& f) const {
  return f.pad("second time provided was later than self");
}

vesh::fmt::Result SystemTimeError::debug(vesh::fmt::Formatter& f) const {
  if (f.write_str("SystemTimeError(").is_err() || duration_.debug(f).is_err()) return vesh::Err(vesh::fmt::Error{});
  return f.write_str(")");
}

}  // namespace nusk::time
