// Case mapping of whole texts into new Strings.
//
//   pilv::str_::to_uppercase("straße");   // "STRASSE"
//   pilv::str_::to_lowercase("ΟΔΟΣ");     // "οδος": the last sigma is final
//   pilv::str_::to_lowercase("Σ");        // "σ": no word before it
//
// Each character is replaced by its full mapping (one to three characters).
// Lowercasing also applies the final-sigma rule: a capital sigma becomes
// "ς" when a cased letter comes before it and none after it, skipping
// case-ignorable characters (apostrophes, combining marks, ...) in both
// directions; otherwise "σ". No language-specific rules apply. The result
// starts with a block of the input's length, which most input fills without
// regrowth.
#pragma once

#include "pilv/string.hpp"
#include "vesh/config.hpp"
#include "vesh/str.hpp"

namespace pilv::str_ {

VORN_EXPORT string::String to_lowercase(vesh::str s);
VORN_EXPORT string::String to_uppercase(vesh::str s);

}  // namespace pilv::str_
