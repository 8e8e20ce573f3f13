// UTF-8 encoding of one character into a small buffer.
//
//   u8 buf[4];
//   usize n = vesh::char_::encode_utf8_raw(U'é', buf);   // n == 2
#pragma once

#include "vesh/primitives.hpp"

namespace vesh::char_ {

// The number of UTF-8 bytes of `c`: 1 below U+0080, 2 below U+0800, 3 below
// U+10000, else 4.
constexpr usize len_utf8(char32_t c) {
  u32 code = static_cast<u32>(c);
  return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
}

// Writes the UTF-8 bytes of `c` to `dst` (room for 4) and returns their count.
constexpr usize encode_utf8_raw(char32_t c, u8* dst) {
  u32 code = static_cast<u32>(c);
  if (code < 0x80) {
    dst[0] = static_cast<u8>(code);
    return 1;
  }
  if (code < 0x800) {
    dst[0] = static_cast<u8>(0xC0 | (code >> 6));
    dst[1] = static_cast<u8>(0x80 | (code & 0x3F));
    return 2;
  }
  if (code < 0x10000) {
    dst[0] = static_cast<u8>(0xE0 | (code >> 12));
    dst[1] = static_cast<u8>(0x80 | ((code >> 6) & 0x3F));
    dst[2] = static_cast<u8>(0x80 | (code & 0x3F));
    return 3;
  }
  dst[0] = static_cast<u8>(0xF0 | (code >> 18));
  dst[1] = static_cast<u8>(0x80 | ((code >> 12) & 0x3F));
  dst[2] = static_cast<u8>(0x80 | ((code >> 6) & 0x3F));
  dst[3] = static_cast<u8>(0x80 | (code & 0x3F));
  return 4;
}

}  // namespace vesh::char_
