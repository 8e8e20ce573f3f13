/*
 * Recognises legacy mangled names and writes them as readable paths. Recognition walks only the
 * length prefixes, counts the elements and splits off what follows the closing "E"; it unescapes
 * nothing. The Demangle it yields keeps the body and that count. Display then reads the lengths a
 * second time without checking them, so it depends on the first walk having accepted the same
 * body, and unescapes each element straight into the formatter.
 */
#include "demangle/legacy.hpp"

#include "ascii.hpp"
#include "legacy_parse.hpp"

#include "vesh/char_/classify.hpp"
#include "vesh/char_/convert.hpp"

namespace demangle::legacy {

using vesh::str;
using vesh::u8;
using vesh::usize;
namespace fmt = vesh::fmt;

namespace {

bool is_digit(u8 c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(u8 c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

str sub(str s, usize begin, usize end) { return str(s.data() + begin, end - begin); }

// The text an escape (without its dollars) stands for, written into `buf`;
// false for an escape outside the table.
bool unescape(str code, char (&buf)[4], usize& len) {
  struct Entry {
    const char* code;
    char out;
  };
  static constexpr Entry TABLE[] = {{"SP", '@'}, {"BP", '*'}, {"RF", '&'}, {"LT", '<'}, {"GT", '>'},
                                    {"LP", '('}, {"RP", ')'}, {"C", ','}};
  for (const Entry& e : TABLE) {
    if (code == str(e.code)) {
      buf[0] = e.out;
      len = 1;
      return true;
    }
  }
  if (code.len() < 2 || code.data()[0] != 'u') return false;
  // For "u20" the loop gives 2 * 16 + 0 = 32, a space. Upper-case hexadecimal digits are refused.
  vesh::u32 value = 0;
  for (usize i = 1; i < code.len(); ++i) {
    u8 c = static_cast<u8>(code.data()[i]);
    vesh::u32 digit;
    if (is_digit(c)) {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      return false;
    }
    // A value above 0x0FFFFFFF would lose its top bits in the shift below and could come out as
    // some other character.
    if (value > (0xFFFFFFFFu >> 4)) return false;
    value = value << 4 | digit;
  }
  auto c = vesh::char_::from_u32(value);
  // Control characters are refused too, so "$ua$" is shown as written instead of breaking the
  // line.
  if (c.is_none() || vesh::char_::is_control(*c)) return false;
  // UTF-8 needs at most four bytes for a character, which is the size of `buf`.
  len = vesh::char_::encode_utf8_raw(*c, reinterpret_cast<u8*>(buf));
  return true;
}

// One element, unescaped.
fmt::Result write_element(fmt::Formatter& f, str element) {
  usize i = 0, n = element.len();
  const char* s = element.data();
  // The underscore before a leading escape is dropped: "_$LT$u8$GT$" shows "<u8>".
  if (n >= 2 && s[0] == '_' && s[1] == '$') i = 1;
  while (i < n) {
    if (s[i] == '.') {
      // Pairs are taken from the left, so "a...b" shows "a::.b".
      if (i + 1 < n && s[i + 1] == '.') {
        VORN_TRY(f.write_str("::"));
        i += 2;
      } else {
        VORN_TRY(f.write_str("."));
        ++i;
      }
    } else if (s[i] == '$') {
      usize close = i + 1;
      while (close < n && s[close] != '$') ++close;
      char buf[4];
      usize len = 0;
      // An unclosed escape, or one outside the table, ends the unescaping:
      // the rest is shown as it is.
      if (close == n || !unescape(sub(element, i + 1, close), buf, len)) return f.write_str(sub(element, i, n));
      VORN_TRY(f.write_str(str(buf, len)));
      i = close + 1;
    } else {
      usize end = i;
      while (end < n && s[end] != '$' && s[end] != '.') ++end;
      VORN_TRY(f.write_str(sub(element, i, end)));
      i = end;
    }
  }
  return vesh::Ok();
}

}  // namespace

bool is_hash(str element) {
  if (element.is_empty() || element.data()[0] != 'h') return false;
  for (usize i = 1; i < element.len(); ++i)
    if (!is_hex_digit(static_cast<u8>(element.data()[i]))) return false;
  return true;
}

vesh::Option<Parsed> demangle(str text) { return detail::parse(text, false); }

namespace detail {

// For "_ZN3foo3barE.cold" the body is "3foo3barE.cold": `i` moves from 0 to 4 to 8, finds "E"
// there with two elements counted, and the rest is ".cold". With `known_ascii` set the caller
// vouches for the bytes and the check is skipped.
vesh::Option<Parsed> parse(str text, bool known_ascii) {
  usize prefix;
  const char* t = text.data();
  usize n0 = text.len();
  if (n0 >= 3 && t[0] == '_' && t[1] == 'Z' && t[2] == 'N') {
    prefix = 3;
  } else if (n0 >= 2 && t[0] == 'Z' && t[1] == 'N') {
    prefix = 2;
  } else if (n0 >= 4 && t[0] == '_' && t[1] == '_' && t[2] == 'Z' && t[3] == 'N') {
    prefix = 4;
  } else {
    return vesh::None;
  }
  str body = sub(text, prefix, text.len());
  if (!known_ascii && !demangle::detail::is_ascii(body)) return vesh::None;
  const char* s = body.data();
  usize n = body.len(), i = 0, elements = 0;
  for (;;) {
    if (i == n) return vesh::None;
    if (s[i] == 'E') break;
    if (!is_digit(static_cast<u8>(s[i]))) return vesh::None;
    vesh::u64 len = 0;
    while (i < n && is_digit(static_cast<u8>(s[i]))) {
      if (__builtin_mul_overflow(len, 10, &len) || __builtin_add_overflow(len, static_cast<u8>(s[i]) - '0', &len))
        return vesh::None;
      ++i;
    }
    // Comparing with what is left, rather than adding first, keeps a huge length from wrapping `i
    // + len` round.
    if (len > n - i) return vesh::None;
    i += len;
    ++elements;
  }
  // A name without elements names nothing; showing it as empty text would
  // hide it.
  if (elements == 0) return vesh::None;
  // The body still holds the "E" and the rest; the element count is what tells display where to
  // stop.
  return Parsed{Demangle(body, elements), sub(body, i + 1, n)};
}

}  // namespace detail

// The digit loop has no end check and no overflow check: parse has already read the same digits
// and found text or the closing "E" after them.
fmt::Result Demangle::display(fmt::Formatter& f) const {
  const char* s = body_.data();
  usize i = 0;
  for (usize element = 0; element < element_count_; ++element) {
    usize len = 0;
    while (s[i] >= '0' && s[i] <= '9') len = len * 10 + static_cast<usize>(s[i++] - '0');
    str text = str(s + i, len);
    i += len;
    // Tested before the separator is written, so a dropped hash leaves no "::" behind. A hash-like
    // element elsewhere in the path is kept.
    if (f.alternate() && element + 1 == element_count_ && is_hash(text)) break;
    if (element != 0) VORN_TRY(f.write_str("::"));
    VORN_TRY(write_element(f, text));
  }
  return vesh::Ok();
}

}  // namespace demangle::legacy
