// The quoted Debug form of a byte string that is probably text: platform
// strings and paths print through it.
//
//   nusk::sys_common::bytestring::debug_fmt_bytestring(bytes, f);
//   // a, 0xFF, '\n'  ->  "a\xFF\n"
//
// Valid UTF-8 is escaped as the Debug form of text escapes it; every byte
// that is not part of valid UTF-8 is written as \x and two upper-case
// hexadecimal digits, so the exact bytes can be read back from the output.
#pragma once

#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"

namespace nusk::sys_common::bytestring {

VORN_EXPORT vesh::fmt::Result debug_fmt_bytestring(vesh::Slice<const vesh::u8> bytes, vesh::fmt::Formatter& f);

}  // namespace nusk::sys_common::bytestring
