// `CharSearcher`: the searcher of one character. It byte-searches for the
// last byte of the character's UTF-8 form and compares the bytes before it,
// so the search runs at the speed of `memchr`. A char32_t that is no
// character (a surrogate, or above U+10FFFF) occurs in no text: it matches
// nothing.
//
//   vesh::str_::pattern::CharSearcher s("aéb", U'é');
//   s.next_match();   // Some({1, 3})
#pragma once

#include <utility>

#include "vesh/char_/convert.hpp"
#include "vesh/char_/encode.hpp"
#include "vesh/option.hpp"
#include "vesh/config.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str_/fmt_decl.hpp"
#include "vesh/slice.hpp"
#include "vesh/slice/memchr.hpp"
#include "vesh/str_/core.hpp"
#include "vesh/str_/pattern/search_step.hpp"
#include "vesh/str_/validations.hpp"

namespace vesh::str_::pattern {

struct CharSearcher {
  str haystack;
  // Forward cursor; between matches it may stand inside a character.
  usize finger;
  // Backward cursor (exclusive end of what is left).
  usize finger_back;
  char32_t needle;
  usize utf8_size;
  u8 utf8_encoded[4];

  CharSearcher(str hay, char32_t c)
      : haystack(hay), finger(0), finger_back(hay.len()), needle(c), utf8_size(0), utf8_encoded{} {
    utf8_size = char_::encode_utf8_raw(c, utf8_encoded);
  }

  // "CharSearcher { haystack: \"aé\", finger: 0, ..., utf8_encoded: [195, 169, 0, 0] }".
  VORN_EXPORT fmt::Result debug(fmt::Formatter& f) const;

  // One character per step: a match or a reject.
  SearchStep next() {
    if (finger >= finger_back) return SearchStep::done();
    const u8* p = haystack.as_ptr() + finger;
    usize start = finger;
    char32_t c = validations::next_code_point(p, haystack.as_ptr() + finger_back);
    finger = static_cast<usize>(p - haystack.as_ptr());
    return c == needle ? SearchStep::match(start, finger) : SearchStep::reject(start, finger);
  }
  SearchStep next_back() {
    if (finger >= finger_back) return SearchStep::done();
    const u8* end = haystack.as_ptr() + finger_back;
    usize stop = finger_back;
    char32_t c = validations::next_code_point_reverse(haystack.as_ptr() + finger, end);
    finger_back = static_cast<usize>(end - haystack.as_ptr());
    return c == needle ? SearchStep::match(finger_back, stop) : SearchStep::reject(finger_back, stop);
  }

  Option<std::pair<usize, usize>> next_match() {
    const u8* base = haystack.as_ptr();
    u8 last = utf8_encoded[utf8_size - 1];
    // Its encoding is that of U+FFFD, which must not match it.
    if (VORN_UNLIKELY(!char_::convert::is_scalar_value(static_cast<u32>(needle)))) finger = finger_back;
    while (finger < finger_back) {
      auto found = slice::memchr::memchr(last, Slice<const u8>(base + finger, finger_back - finger));
      if (found.is_none()) {
        finger = finger_back;
        return None;
      }
      finger += *found + 1;
      if (finger >= utf8_size && equals_encoding(base + finger - utf8_size))
        return std::pair<usize, usize>(finger - utf8_size, finger);
    }
    return None;
  }

  Option<std::pair<usize, usize>> next_match_back() {
    const u8* base = haystack.as_ptr();
    u8 last = utf8_encoded[utf8_size - 1];
    if (VORN_UNLIKELY(!char_::convert::is_scalar_value(static_cast<u32>(needle)))) finger_back = finger;
    while (finger < finger_back) {
      auto found = slice::memchr::memrchr(last, Slice<const u8>(base + finger, finger_back - finger));
      if (found.is_none()) {
        finger_back = finger;
        return None;
      }
      usize index = finger + *found;  // the last byte of a possible match
      if (index + 1 >= finger + utf8_size && equals_encoding(base + index + 1 - utf8_size)) {
        finger_back = index + 1 - utf8_size;
        return std::pair<usize, usize>(finger_back, index + 1);
      }
      finger_back = index;
    }
    return None;
  }

 private:
  bool equals_encoding(const u8* p) const {
    for (usize i = 0; i < utf8_size; ++i)
      if (p[i] != utf8_encoded[i]) return false;
    return true;
  }
};

}  // namespace vesh::str_::pattern
