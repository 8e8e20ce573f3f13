// Decimal text of integer magnitudes: the plain form (Display) and the
// scientific forms (LowerExp, UpperExp), and the digit-pair table both use.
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
#include "vesh/primitives.hpp"

namespace vesh::fmt::num {

// The decimal digit pairs "00" to "99": the pair for v is at 2v and 2v + 1.
inline constexpr char DEC_DIGITS_LUT[200] = {
    '0', '0', '0', '1', '0', '2', '0', '3', '0', '4', '0', '5', '0', '6', '0', '7', '0', '8', '0', '9',
    '1', '0', '1', '1', '1', '2', '1', '3', '1', '4', '1', '5', '1', '6', '1', '7', '1', '8', '1', '9',
    '2', '0', '2', '1', '2', '2', '2', '3', '2', '4', '2', '5', '2', '6', '2', '7', '2', '8', '2', '9',
    '3', '0', '3', '1', '3', '2', '3', '3', '3', '4', '3', '5', '3', '6', '3', '7', '3', '8', '3', '9',
    '4', '0', '4', '1', '4', '2', '4', '3', '4', '4', '4', '5', '4', '6', '4', '7', '4', '8', '4', '9',
    '5', '0', '5', '1', '5', '2', '5', '3', '5', '4', '5', '5', '5', '6', '5', '7', '5', '8', '5', '9',
    '6', '0', '6', '1', '6', '2', '6', '3', '6', '4', '6', '5', '6', '6', '6', '7', '6', '8', '6', '9',
    '7', '0', '7', '1', '7', '2', '7', '3', '7', '4', '7', '5', '7', '6', '7', '7', '7', '8', '7', '9',
    '8', '0', '8', '1', '8', '2', '8', '3', '8', '4', '8', '5', '8', '6', '8', '7', '8', '8', '8', '9',
    '9', '0', '9', '1', '9', '2', '9', '3', '9', '4', '9', '5', '9', '6', '9', '7', '9', '8', '9', '9',
};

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
