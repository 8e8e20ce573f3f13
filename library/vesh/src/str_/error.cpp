// Display and Debug of Utf8Error and ParseBoolError.

#include "vesh/str_/error.hpp"

#include "vesh/fmt/builders.hpp"

#include "fixed_buf.hpp"
#include "vesh/fmt/arguments.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/fmt/traits.hpp"

namespace vesh::str_::error {

// Formats the errors of UTF-8 validation and bool parsing. Display text goes through pad, so width
// and alignment apply to the whole message, while debug prints the fields as a struct.
fmt::Result Utf8Error::display(fmt::Formatter& f) const {
  // The whole message is padded, so it is built first.
  detail::FixedBuf<96> buf;
  fmt::Result r = Ok();
  // Length 1 at index 4 gives "invalid utf-8 sequence of 1 bytes from index 4"; with no length the
  // sequence is reported as incomplete.
  if (error_len_.is_some()) {
    usize n = *error_len_;
    const str pieces[] = {"invalid utf-8 sequence of ", " bytes from index "};
    const fmt::ArgumentV1 args[] = {fmt::argument<fmt::Display>(n), fmt::argument<fmt::Display>(valid_up_to_)};
    // The longest text is 44 literal bytes plus two numbers of up to 20 digits with a 64-bit
    // usize, 84 in all, so 96 suffice.
    r = fmt::write(fmt::WriteRef(buf), fmt::Arguments(pieces, args));
  } else {
    const str pieces[] = {"incomplete utf-8 byte sequence from index "};
    const fmt::ArgumentV1 args[] = {fmt::argument<fmt::Display>(valid_up_to_)};
    r = fmt::write(fmt::WriteRef(buf), fmt::Arguments(pieces, args));
  }
  if (r.is_err()) return r;
  return f.pad(buf.as_str());
}

fmt::Result Utf8Error::debug(fmt::Formatter& f) const {
  return f.debug_struct("Utf8Error").field("valid_up_to", valid_up_to_).field("error_len", error_len_).finish();
}

fmt::Result ParseBoolError::display(fmt::Formatter& f) const {
  return f.pad("provided string was not `true` or `false`");
}
fmt::Result ParseBoolError::debug(fmt::Formatter& f) const {
  return f.debug_struct("ParseBoolError").field("_priv", Unit{}).finish();
}

}  // namespace vesh::str_::error
