// The checked conversion of standard-library text to `str`.

#include "vesh/fmt/format_args.hpp"
#include "vesh/panicking/panic_format.hpp"
#include "vesh/str.hpp"

namespace vesh {

// Makes a str from the given bytes only after the full length has passed UTF-8 validation;
// otherwise it panics with the validator's error, reported at loc.
str str::from_std_text(const char* text, usize len, panic::Location loc) {
  Slice<const u8> bytes(reinterpret_cast<const u8*>(text), len);
  Result<void, str_::Utf8Error> checked = str_::validations::run_utf8_validation(bytes);
  if (VORN_UNLIKELY(checked.is_err())) {
    const str pieces[] = {"text converted to str is not UTF-8: "};
    const fmt::ArgumentV1 args[] = {fmt::argument<fmt::Display>(checked.error_unchecked())};
    panicking::panic_fmt(fmt::Arguments(pieces, args), loc);
  }
  // Reached only after validation, with the same pointer and length that were checked.
  return str(text, len);
}

}  // namespace vesh
