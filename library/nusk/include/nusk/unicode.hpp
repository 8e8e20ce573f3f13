// The Unicode module `nusk::unicode`: whether a character is printable, as
// Debug output decides it.
//
//   nusk::unicode::printable::is_printable(U'é');       // true
//   nusk::unicode::printable::is_printable(U'\u200B');  // false
//
// The character properties themselves are asked through `nusk::char_`
// (is_alphabetic, is_whitespace, ...); their tables stay the freestanding
// layer's (vesh/unicode/).
#pragma once

#include "vesh/unicode/printable.hpp"

namespace nusk::unicode::printable {
using vesh::unicode::printable::is_printable;
}  // namespace nusk::unicode::printable
