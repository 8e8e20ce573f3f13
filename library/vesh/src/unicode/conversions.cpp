// Case mapping by binary search of the generated tables in
// conversions_tables.cpp.

#include "vesh/unicode/conversions.hpp"

namespace vesh::unicode::unicode_data::conversions {

namespace {

template <usize N>
CaseChars lookup(char32_t c, const CaseEntry (&table)[N]) {
  usize lo = 0;
  usize hi = N;
  while (lo < hi) {
    usize mid = lo + (hi - lo) / 2;
    if (table[mid].key < c)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo < N && table[lo].key == c) return table[lo].value;
  return CaseChars{{c, 0, 0}};
}

}  // namespace

CaseChars to_lower(char32_t c) {
  // ASCII is most text; it needs no search.
  if (c < 0x80) return CaseChars{{(c >= U'A' && c <= U'Z') ? c + 32 : c, 0, 0}};
  return lookup(c, TO_LOWER_TABLE);
}

CaseChars to_upper(char32_t c) {
  if (c < 0x80) return CaseChars{{(c >= U'a' && c <= U'z') ? c - 32 : c, 0, 0}};
  return lookup(c, TO_UPPER_TABLE);
}

}  // namespace vesh::unicode::unicode_data::conversions
