// Whitespace for trimming and `split_whitespace`: the characters with the
// Unicode White_Space property. Only 25 code points have it, so a direct
// test is as fast as a table and needs none.
#pragma once

#include "vesh/primitives.hpp"

namespace vesh::str_::detail {

constexpr bool is_whitespace(char32_t c) {
  u32 v = static_cast<u32>(c);
  if (v <= 0x20) return v == 0x20 || (v >= 0x09 && v <= 0x0D);
  if (v < 0x85) return false;
  switch (v) {
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return v >= 0x2000 && v <= 0x200A;
  }
}

}  // namespace vesh::str_::detail
