// Whole-text case mapping, with the final sigma.

#include "pilv/str_/case.hpp"

#include "vesh/str_/validations.hpp"
#include "vesh/unicode/conversions.hpp"
#include "vesh/unicode/unicode_data.hpp"

namespace pilv::str_ {

namespace {

using vesh::u8;
using vesh::usize;
namespace tables = vesh::unicode::unicode_data;

void push_mapping(string::String& out, tables::conversions::CaseChars m) {
  out.push(m[0]);
  if (m[1] != 0) {
    out.push(m[1]);
    if (m[2] != 0) out.push(m[2]);
  }
}

// Whether the first character that is not case-ignorable, walking over the
// text from `begin` to `end` (from `end` back to `begin` when `backwards`),
// exists and is cased: whether a word touches the sigma on that side.
bool word_beside(const u8* begin, const u8* end, bool backwards) {
  if (backwards) {
    const u8* p = end;
    while (p != begin) {
      char32_t c = vesh::str_::validations::next_code_point_reverse(begin, p);
      if (!tables::case_ignorable::lookup(c)) return tables::cased::lookup(c);
    }
  } else {
    const u8* p = begin;
    while (p != end) {
      char32_t c = vesh::str_::validations::next_code_point(p, end);
      if (!tables::case_ignorable::lookup(c)) return tables::cased::lookup(c);
    }
  }
  return false;
}

// Final sigma: preceded by a word and not followed by one.
bool is_final_sigma(const u8* begin, const u8* at, const u8* end) {
  return word_beside(begin, at, true) && !word_beside(at + 2, end, false);
}

}  // namespace

string::String to_lowercase(vesh::str s) {
  string::String out = string::String::with_capacity(s.len());
  const u8* begin = s.as_ptr();
  const u8* end = begin + s.len();
  for (const u8* p = begin; p != end;) {
    if (*p < 0x80) {
      u8 b = *p++;
      out.push(static_cast<char32_t>(b >= 'A' && b <= 'Z' ? b | 0x20 : b));
      continue;
    }
    // The sigma's own position matters, so keep where the character starts.
    const u8* at = p;
    char32_t c = vesh::str_::validations::next_code_point(p, end);
    if (c == U'\u03A3') {
      out.push(is_final_sigma(begin, at, end) ? U'\u03C2' : U'\u03C3');
    } else {
      push_mapping(out, tables::conversions::to_lower(c));
    }
  }
  return out;
}

string::String to_uppercase(vesh::str s) {
  string::String out = string::String::with_capacity(s.len());
  const u8* end = s.as_ptr() + s.len();
  for (const u8* p = s.as_ptr(); p != end;) {
    if (*p < 0x80) {
      u8 b = *p++;
      out.push(static_cast<char32_t>(b >= 'a' && b <= 'z' ? b & ~0x20 : b));
      continue;
    }
    push_mapping(out, tables::conversions::to_upper(vesh::str_::validations::next_code_point(p, end)));
  }
  return out;
}

}  // namespace pilv::str_
