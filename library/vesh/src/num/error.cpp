// Display and Debug of the integer errors, and the radix panic.

#include "vesh/num/error.hpp"

#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/format_args.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/num/from_str_radix.hpp"
#include "vesh/panicking.hpp"

namespace vesh::num::error {

// Turns the integer conversion errors into text and raises the panic for a bad radix. Display
// hands the error's description to the formatter's pad, while Debug builds a struct or tuple form.
// The kind inside a ParseIntError is spelled out by the IntErrorKind specialisation at the end.
fmt::Result ParseIntError::display(fmt::Formatter& f) const { return f.pad(description()); }
fmt::Result ParseIntError::debug(fmt::Formatter& f) const {
  return f.debug_struct("ParseIntError").field("kind", kind_).finish();
}

fmt::Result TryFromIntError::display(fmt::Formatter& f) const { return f.pad(description()); }
fmt::Result TryFromIntError::debug(fmt::Formatter& f) const {
  return f.debug_tuple("TryFromIntError").field(Unit{}).finish();
}

}  // namespace vesh::num::error

namespace vesh::num::detail {

// Does not test the radix itself: it panics whatever value it gets, so the caller must have
// checked the range first.
void from_str_radix_panic(u32 radix, panic::Location loc) {
  using namespace vesh::fmt::literals;
  panicking::panic_fmt(vesh::fmt::format_args("from_str_radix_int: must lie in the range `[2, 36]` - found {}"_f, radix),
                       loc);
}

}  // namespace vesh::num::detail

namespace vesh::fmt {

Result Debug<::vesh::num::IntErrorKind>::fmt(::vesh::num::IntErrorKind kind, Formatter& f) {
  switch (kind) {
    case ::vesh::num::IntErrorKind::Empty:
      return f.write_str("Empty");
    case ::vesh::num::IntErrorKind::InvalidDigit:
      return f.write_str("InvalidDigit");
    case ::vesh::num::IntErrorKind::Overflow:
      return f.write_str("Overflow");
    case ::vesh::num::IntErrorKind::Underflow:
      return f.write_str("Underflow");
    // Zero leaves the switch for the return below, which also ends the path of a value outside the
    // enumerators.
    case ::vesh::num::IntErrorKind::Zero:
      break;
  }
  return f.write_str("Zero");
}

}  // namespace vesh::fmt
