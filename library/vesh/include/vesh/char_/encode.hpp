// UTF-8 encoding of one character into a small buffer.
//
//   u8 buf[4];
//   usize n = vesh::char_::encode_utf8_raw(U'é', buf);   // n == 2
//
// A char32_t that is no character (a surrogate, or above U+10FFFF) is
// encoded as U+FFFD, as formatting writes it: the bytes are always UTF-8,
// so a String that takes them stays UTF-8.
#pragma once

#include "vesh/primitives.hpp"

namespace vesh::char_ {

// The number of UTF-8 bytes of `c`: 1 below U+0080, 2 below U+0800, 3 below
// U+10000, else 4; 3 (those of U+FFFD) for a value that is no character.
constexpr usize len_utf8(char32_t c) {
  u32 code = static_cast<u32>(c);
  if (code < 0x80) return 1;
  if (code < 0x800) return 2;
  if (code < 0x10000 || code > 0x10FFFF) return 3;
  return 4;
}

// Writes the UTF-8 bytes of `c` to `dst` (room for 4) and returns their
// count; a value that is no character writes U+FFFD.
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
  if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) code = 0xFFFD;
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
