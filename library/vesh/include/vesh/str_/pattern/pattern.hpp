// What can be searched for: a `str` (string literals included) or a
// character (`char32_t`, or a plain `char` that is ASCII, see CharPattern). `as_pattern` gives the canonical form, `into_searcher` its
// searcher over a haystack.
//
//   auto s = vesh::str_::pattern::into_searcher("a-b", pattern::as_pattern(U'-'));
//   s.next_match();   // Some({1, 2})
#pragma once

#include "vesh/char_/convert.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str_/core.hpp"
#include "vesh/str_/pattern/char_searcher.hpp"
#include "vesh/str_/pattern/str_searcher.hpp"

namespace vesh::str_::pattern {

inline str as_pattern(str s) { return s; }
inline str as_pattern(const char* s) { return str(s); }
inline char32_t as_pattern(char32_t c) { return c; }
// A plain char is a pattern only through CharPattern (vesh/str_/core.hpp),
// which refuses bytes that are not ASCII.
inline char32_t as_pattern(CharPattern c) { return c.as_char(); }

inline StrSearcher into_searcher(str haystack, str needle) { return StrSearcher(haystack, needle); }
inline CharSearcher into_searcher(str haystack, char32_t needle) { return CharSearcher(haystack, needle); }

inline bool is_prefix_of(str needle, str haystack) {
  return needle.len() <= haystack.len() && str(haystack.data(), needle.len()) == needle;
}
inline bool is_suffix_of(str needle, str haystack) {
  return needle.len() <= haystack.len() && str(haystack.data() + haystack.len() - needle.len(), needle.len()) == needle;
}
inline str encode(char32_t c, char (&buf)[4]) {
  return str(buf, char_::encode_utf8_raw(c, reinterpret_cast<u8*>(buf)));
}
// A char32_t that is no character starts and ends no text (its encoding is
// that of U+FFFD).
inline bool is_prefix_of(char32_t needle, str haystack) {
  char buf[4];
  return char_::convert::is_scalar_value(static_cast<u32>(needle)) && is_prefix_of(encode(needle, buf), haystack);
}
inline bool is_suffix_of(char32_t needle, str haystack) {
  char buf[4];
  return char_::convert::is_scalar_value(static_cast<u32>(needle)) && is_suffix_of(encode(needle, buf), haystack);
}
inline usize pattern_len(str needle) { return needle.len(); }
inline usize pattern_len(char32_t needle) { return char_::len_utf8(needle); }

}  // namespace vesh::str_::pattern
