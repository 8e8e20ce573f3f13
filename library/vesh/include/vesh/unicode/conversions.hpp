// Case mapping of single characters: the unconditional full mappings of the
// Unicode Character Database 13.0.
//
//   auto up = vesh::unicode::unicode_data::conversions::to_upper(U'ß');
//   // up[0] == U'S', up[1] == U'S', up[2] == 0
//
// A character maps to one, two or three characters; unused places hold
// U+0000. Neither context (the final sigma) nor language rules apply here.
// `vesh::char_::to_lowercase` / `to_uppercase` wrap the result in iterators.
#pragma once

#include "vesh/config.hpp"
#include "vesh/primitives.hpp"

namespace vesh::unicode::unicode_data::conversions {

// The result of one mapping: up to three characters, padded with U+0000.
struct CaseChars {
  char32_t chars[3];

  constexpr char32_t operator[](usize i) const { return chars[i]; }
  friend constexpr bool operator==(const CaseChars& a, const CaseChars& b) {
    return a.chars[0] == b.chars[0] && a.chars[1] == b.chars[1] && a.chars[2] == b.chars[2];
  }
};

// One table row: a character and what it maps to. Tables are sorted by key
// and hold only characters that do not map to themselves.
struct CaseEntry {
  char32_t key;
  CaseChars value;
};

VORN_EXPORT extern const CaseEntry TO_LOWER_TABLE[1393];
VORN_EXPORT extern const CaseEntry TO_UPPER_TABLE[1485];

// The mapping of `c`, or {c, 0, 0} when it has none.
VORN_EXPORT CaseChars to_lower(char32_t c);
VORN_EXPORT CaseChars to_upper(char32_t c);

}  // namespace vesh::unicode::unicode_data::conversions
