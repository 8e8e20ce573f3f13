// Display and Debug of CharTryFromError and ParseCharError.

#include "vesh/char_/convert.hpp"

#include "vesh/fmt/builders.hpp"

#include "vesh/fmt/formatter.hpp"

namespace vesh::char_::convert {

// Text forms of two character conversion errors. Display pads what `description()` returns; Debug
// goes through the builders, and the `kind` field of ParseCharError is spelled by the Debug
// specialization at the end.
fmt::Result CharTryFromError::display(fmt::Formatter& f) const { return f.pad(description()); }
fmt::Result CharTryFromError::debug(fmt::Formatter& f) const {
  return f.debug_tuple("CharTryFromError").field(Unit{}).finish();
}

fmt::Result ParseCharError::display(fmt::Formatter& f) const { return f.pad(description()); }
fmt::Result ParseCharError::debug(fmt::Formatter& f) const {
  return f.debug_struct("ParseCharError").field("kind", kind_).finish();
}

}  // namespace vesh::char_::convert

namespace vesh::fmt {

Result Debug<char_::CharErrorKind>::fmt(char_::CharErrorKind kind, Formatter& f) {
  // Every kind other than EmptyString prints as "TooManyChars", so a further enumerator needs its
  // own case.
  return f.write_str(kind == char_::CharErrorKind::EmptyString ? "EmptyString" : "TooManyChars");
}

}  // namespace vesh::fmt
