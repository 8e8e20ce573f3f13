// The ASCII module `nusk::ascii`: the escape of one byte as ASCII text.
//
//   nusk::ascii::escape_default('\n');   // displays as \n
//   nusk::ascii::escape_default(0x9F);   // displays as \x9f
//
// vesh/ascii/escape_default.hpp documents the escape.
#pragma once

#include "vesh/ascii/escape_default.hpp"

namespace nusk::ascii {
using vesh::ascii::escape_default;
using vesh::ascii::EscapeDefault;
}  // namespace nusk::ascii
