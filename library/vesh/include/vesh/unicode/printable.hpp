// Whether a character is shown as itself in Debug output.
//
//   vesh::unicode::printable::is_printable(U'é');       // true
//   vesh::unicode::printable::is_printable(U'\u200B');  // false (a format character)
//
// Not printable are controls, format characters, surrogates, private use,
// unassigned code points and every separator except the space U+0020.
// Below U+20000 the answer comes from two table sets (one per plane): the
// isolated non-printable code points as singletons grouped by their high
// byte, then the longer stretches as alternating printable / non-printable
// lengths (a length byte with bit 7 set carries the high 7 bits of a 15-bit
// length whose low 8 bits follow). Above that a few fixed ranges decide.
#pragma once

#include "vesh/config.hpp"
#include "vesh/primitives.hpp"

namespace vesh::unicode::printable {

// Pairs (high byte, number of lowers in its group), sorted by high byte.
VORN_EXPORT extern const u8 PLANE0_SINGLETON_UPPERS[41][2];
VORN_EXPORT extern const u8 PLANE0_SINGLETON_LOWERS[290];
VORN_EXPORT extern const u8 PLANE0_RUNS[309];
VORN_EXPORT extern const u8 PLANE1_SINGLETON_UPPERS[38][2];
VORN_EXPORT extern const u8 PLANE1_SINGLETON_LOWERS[175];
VORN_EXPORT extern const u8 PLANE1_RUNS[419];

VORN_EXPORT bool is_printable(char32_t c);

}  // namespace vesh::unicode::printable
