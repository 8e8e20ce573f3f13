// Decimal text of integer magnitudes: the plain form (Display) and the
// scientific forms (LowerExp, UpperExp).
//
//   vesh::fmt::num::fmt_u64(128, false, f);          // "-128", through pad_integral
//   vesh::fmt::num::exp_u64(1200, true, false, f);   // "1.2e3", through pad_formatted_parts
//
// The sign travels beside the magnitude so that the minimum of a signed type
// needs no wider type. The trait implementations of vesh/fmt/num.hpp call
// these; a program rarely needs them directly.
#pragma once

#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/num/digits.hpp"
#include "vesh/primitives.hpp"

namespace vesh::fmt::num {

// Display: the decimal digits of `magnitude`, with '-' when `is_nonnegative`
// is false, through `pad_integral`. The 8- and 16-bit types use the narrow
// form, the wider ones up to 64 bits the u64 form.
VORN_EXPORT Result fmt_u16(u16 magnitude, bool is_nonnegative, Formatter& f);
VORN_EXPORT Result fmt_u64(u64 magnitude, bool is_nonnegative, Formatter& f);
VORN_EXPORT Result fmt_u128(u128 magnitude, bool is_nonnegative, Formatter& f);

// LowerExp (`upper` false, letter 'e') and UpperExp (`upper` true, 'E'):
// one digit, the rest after a point, and the exponent, rounded half up to
// the formatter's precision when it has one; through `pad_formatted_parts`.
VORN_EXPORT Result exp_u64(u64 magnitude, bool is_nonnegative, bool upper, Formatter& f);
VORN_EXPORT Result exp_u128(u128 magnitude, bool is_nonnegative, bool upper, Formatter& f);

}  // namespace vesh::fmt::num
