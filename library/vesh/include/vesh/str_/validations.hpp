// The rules of UTF-8: sequence widths, validation, decoding of valid text to
// characters, and cutting text at a character boundary.
//
//   vesh::str_::validations::utf8_char_width(0xE2);              // 3
//   vesh::str_::validations::truncate_to_char_boundary("héllo", 2);  // {true, "h"}
#pragma once

#include <utility>

#include "vesh/config.hpp"
#include "vesh/primitives.hpp"
#include "vesh/result.hpp"
#include "vesh/slice.hpp"
#include "vesh/str_/core.hpp"
#include "vesh/str_/error.hpp"

namespace vesh::str_::validations {

// The length of the sequence that starts with a byte: 1 for ASCII, 2 to 4
// for lead bytes, 0 for continuation bytes, the overlong leads C0 and C1,
// and F5 to FF.
VORN_EXPORT extern const u8 UTF8_CHAR_WIDTH[256];

inline usize utf8_char_width(u8 b) { return UTF8_CHAR_WIDTH[b]; }
constexpr bool utf8_is_cont_byte(u8 b) { return (b & 0xC0) == 0x80; }

// Checks `bytes` as UTF-8.
VORN_EXPORT Result<void, Utf8Error> run_utf8_validation(Slice<const u8> bytes);

// Decodes the character at `*p` of valid UTF-8 ending at `end` and moves `*p`
// past it. A byte missing at the very end reads as 0.
constexpr char32_t next_code_point(const u8*& p, const u8* end) {
  auto next = [&]() -> u32 { return p < end ? u32(*p++ & 0x3F) : 0; };
  u32 lead = *p++;
  if (lead < 0x80) return lead;
  u32 y = next();
  if (lead < 0xE0) return char32_t(((lead & 0x1F) << 6) | y);
  u32 z = next();
  if (lead < 0xF0) return char32_t(((lead & 0x0F) << 12) | (y << 6) | z);
  u32 w = next();
  return char32_t(((lead & 0x07) << 18) | (y << 12) | (z << 6) | w);
}

// Decodes the character that ends just before `*end` in valid UTF-8 that
// starts at `begin`, and moves `*end` back to its lead byte.
constexpr char32_t next_code_point_reverse(const u8* begin, const u8*& end) {
  const u8* q = end - 1;
  while (q > begin && utf8_is_cont_byte(*q)) --q;
  const u8* p = q;
  char32_t c = next_code_point(p, end);
  end = q;
  return c;
}

// (false, s) when s has at most `max` bytes; otherwise (true, the longest
// prefix of s of at most `max` bytes that ends on a character boundary).
constexpr std::pair<bool, str> truncate_to_char_boundary(str s, usize max) {
  if (s.len() <= max) return {false, s};
  while (!s.is_char_boundary(max)) --max;
  return {true, str(s.data(), max)};
}

}  // namespace vesh::str_::validations
