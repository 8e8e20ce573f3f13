// Hands finished digits to the formatter. Private to the integer formatting
// sources.
#pragma once

#include "vesh/fmt/formatter.hpp"

namespace vesh::fmt::num {

// `pad_integral(is_nonnegative, prefix, digits)`, with the common case taken
// first: nothing to pad, no sign and no prefix leaves exactly one write of
// the digits, so that write goes straight to the sink.
VORN_INLINE Result write_digits(Formatter& f, bool is_nonnegative, str prefix, str digits) {
  if (is_nonnegative && (f.flags() & (SIGN_PLUS | ALTERNATE)) == 0 && f.width().is_none())
    return f.write_str(digits);
  return f.pad_integral(is_nonnegative, prefix, digits);
}

}  // namespace vesh::fmt::num
