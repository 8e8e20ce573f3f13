// The texts of `FromUtf8Error`.

#include "pilv/string/from_utf8_error.hpp"

#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/num.hpp"

namespace pilv::string {

// Display forwards the formatter to the stored validation error, so its message leaves out the
// rejected bytes, which Debug prints beside that error.
vesh::fmt::Result FromUtf8Error::display(vesh::fmt::Formatter& f) const { return error_.display(f); }

vesh::fmt::Result FromUtf8Error::debug(vesh::fmt::Formatter& f) const {
  return f.debug_struct("FromUtf8Error").field("bytes", bytes_).field("error", error_).finish();
}

}  // namespace pilv::string
