// The UTF-8 check of text that readers and the C library hand over, with
// the position of the first fault. Internal to the library.
#pragma once

#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/result.hpp"

namespace nusk::io::detail {

using vesh::u8;
using vesh::usize;

// Where a byte run stops being UTF-8, reported as the text layer's
// validation error reports it.
struct Utf8Error {
  usize valid_up_to;
  vesh::Option<u8> error_len;

  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const {
    return f.debug_struct("Utf8Error").field("valid_up_to", valid_up_to).field("error_len", error_len).finish();
  }
};

// Checks `bytes` as UTF-8: shortest forms only, no surrogates, nothing
// above U+10FFFF.
inline vesh::Result<void, Utf8Error> check_utf8(const u8* bytes, usize len) {
  usize i = 0;
  while (i < len) {
    u8 b = bytes[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    usize width = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    if (width == 0) return vesh::Err(Utf8Error{i, u8(1)});
    // The second byte's range depends on the first: it rules out overlong
    // forms, surrogates and values above U+10FFFF.
    u8 lo = b == 0xE0 ? 0xA0 : b == 0xF0 ? 0x90 : 0x80;
    u8 hi = b == 0xED ? 0x9F : b == 0xF4 ? 0x8F : 0xBF;
    for (usize k = 1; k < width; ++k) {
      if (i + k >= len) return vesh::Err(Utf8Error{i, vesh::None});
      u8 c = bytes[i + k];
      bool ok = k == 1 ? (c >= lo && c <= hi) : (c >= 0x80 && c <= 0xBF);
      if (!ok) return vesh::Err(Utf8Error{i, u8(k)});
    }
    i += width;
  }
  return vesh::Ok();
}

}  // namespace nusk::io::detail
