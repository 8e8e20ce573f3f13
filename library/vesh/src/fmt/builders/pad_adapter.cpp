// The indenting sink of pretty Debug output.

#include <cstring>

#include "vesh/fmt/builders.hpp"

namespace vesh::fmt::builders {

Result PadAdapter::write_str(str s) {
  const char* p = s.data();
  usize rest = s.len();
  while (rest > 0) {
    if (state_->on_newline && buf_.write_str("    ").is_err()) return Err(Error{});
    const char* newline = static_cast<const char*>(std::memchr(p, '\n', rest));
    usize take;
    if (newline != nullptr) {
      // The line ends here; the next text, in this call or a later one,
      // starts a new line and is indented then, not before.
      state_->on_newline = true;
      take = static_cast<usize>(newline - p) + 1;
    } else {
      state_->on_newline = false;
      take = rest;
    }
    if (buf_.write_str(str(p, take)).is_err()) return Err(Error{});
    p += take;
    rest -= take;
  }
  return Ok();
}

}  // namespace vesh::fmt::builders
