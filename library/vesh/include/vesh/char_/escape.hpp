// Character escapes: the text a reader would type to get the character back.
//
//   for (char32_t c : vesh::char_::escape_default(U'\n')) ...   // '\\', 'n'
//   vesh::char_::escape_unicode(U'\U0001F600').len();            // 9: \u{1f600}
//   vesh::char_::escape_debug(U'\u200B');                       // \u{200b} when displayed
//
// - `escape_unicode`: always "\u{...}" with lowercase hexadecimal digits and
//   no leading zeros.
// - `escape_default`: "\t", "\r", "\n"; a backslash before '\\', '\'' and
//   '"'; printable ASCII as itself; everything else as `escape_unicode`.
// - `escape_debug` (what Debug of characters and text uses): as
//   `escape_default` for those six, then combining marks (Grapheme_Extend) as
//   `escape_unicode`, so they do not fuse with the quote before them; then
//   printable characters as themselves; the rest as `escape_unicode`.
//
// Each escape is an iterator of characters: `next()`, the exact remaining
// `len()`, range-for, and Display (writes what remains). None allocates.
#pragma once

#include <bit>

#include "vesh/char_/classify.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/iter/next_cursor.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/unicode/printable.hpp"

namespace vesh::char_ {

// Writes every remaining item of a copy of `it`; the escapes' Display.
template <class It>
fmt::Result write_remaining(It it, fmt::Formatter& f) {
  while (auto c = it.next())
    if (f.write_char(*c).is_err()) return Err(fmt::Error{});
  return Ok();
}

// The numbering gives the characters still to come after the digits.
enum class EscapeUnicodeState : u8 { Done = 0, RightBrace = 1, Value = 2, LeftBrace = 3, Type = 4, Backslash = 5 };

class EscapeUnicode {
 public:
  constexpr explicit EscapeUnicode(char32_t ch)
      // Index of the most significant non-zero hexadecimal digit (0 for
      // U+0000, which still has one digit).
      : c(ch),
        state(EscapeUnicodeState::Backslash),
        hex_digit_idx(static_cast<usize>(31 - std::countl_zero(static_cast<u32>(ch) | 1)) / 4) {}

  constexpr Option<char32_t> next() {
    switch (state) {
      case EscapeUnicodeState::Backslash:
        state = EscapeUnicodeState::Type;
        return U'\\';
      case EscapeUnicodeState::Type:
        state = EscapeUnicodeState::LeftBrace;
        return U'u';
      case EscapeUnicodeState::LeftBrace:
        state = EscapeUnicodeState::Value;
        return U'{';
      case EscapeUnicodeState::Value: {
        u32 digit = (static_cast<u32>(c) >> (4 * hex_digit_idx)) & 0xF;
        if (hex_digit_idx == 0)
          state = EscapeUnicodeState::RightBrace;
        else
          --hex_digit_idx;
        return static_cast<char32_t>(digit < 10 ? U'0' + digit : U'a' + digit - 10);
      }
      case EscapeUnicodeState::RightBrace:
        state = EscapeUnicodeState::Done;
        return U'}';
      case EscapeUnicodeState::Done:
        break;
    }
    return None;
  }
  constexpr usize len() const { return hex_digit_idx + static_cast<usize>(state); }

  auto begin() { return iter::NextCursor<EscapeUnicode>(*this); }
  iter::End end() const { return {}; }
  fmt::Result display(fmt::Formatter& f) const { return write_remaining(*this, f); }
  VORN_EXPORT fmt::Result debug(fmt::Formatter& f) const;

  char32_t c;
  EscapeUnicodeState state;
  usize hex_digit_idx;
};

enum class EscapeDefaultState : u8 { Done, Char, Backslash, Unicode };

class EscapeDefault {
 public:
  static constexpr EscapeDefault done() { return EscapeDefault(EscapeDefaultState::Done, 0); }
  // The character itself.
  static constexpr EscapeDefault printable(char32_t c) { return EscapeDefault(EscapeDefaultState::Char, c); }
  // A backslash, then the character.
  static constexpr EscapeDefault backslash(char32_t c) { return EscapeDefault(EscapeDefaultState::Backslash, c); }
  static constexpr EscapeDefault unicode(char32_t c) { return EscapeDefault(EscapeDefaultState::Unicode, c); }

  constexpr Option<char32_t> next() {
    switch (state) {
      case EscapeDefaultState::Backslash:
        state = EscapeDefaultState::Char;
        return U'\\';
      case EscapeDefaultState::Char:
        state = EscapeDefaultState::Done;
        return c;
      case EscapeDefaultState::Unicode:
        return unicode_.next();
      case EscapeDefaultState::Done:
        break;
    }
    return None;
  }
  constexpr usize len() const {
    switch (state) {
      case EscapeDefaultState::Done:
        return 0;
      case EscapeDefaultState::Char:
        return 1;
      case EscapeDefaultState::Backslash:
        return 2;
      case EscapeDefaultState::Unicode:
        return unicode_.len();
    }
    return 0;
  }

  auto begin() { return iter::NextCursor<EscapeDefault>(*this); }
  iter::End end() const { return {}; }
  fmt::Result display(fmt::Formatter& f) const { return write_remaining(*this, f); }
  VORN_EXPORT fmt::Result debug(fmt::Formatter& f) const;

  // The variant; `c` is its character (for `Unicode`, the one escaped).
  EscapeDefaultState state;
  char32_t c;
  const EscapeUnicode& unicode_state() const { return unicode_; }

 private:
  constexpr EscapeDefault(EscapeDefaultState s, char32_t ch) : state(s), c(ch), unicode_(ch) {}
  EscapeUnicode unicode_;
};

class EscapeDebug {
 public:
  constexpr explicit EscapeDebug(EscapeDefault inner) : inner_(inner) {}

  constexpr Option<char32_t> next() { return inner_.next(); }
  constexpr usize len() const { return inner_.len(); }

  auto begin() { return iter::NextCursor<EscapeDebug>(*this); }
  iter::End end() const { return {}; }
  fmt::Result display(fmt::Formatter& f) const { return write_remaining(*this, f); }
  VORN_EXPORT fmt::Result debug(fmt::Formatter& f) const;

  const EscapeDefault& inner() const { return inner_; }

 private:
  EscapeDefault inner_;
};

constexpr EscapeUnicode escape_unicode(char32_t c) { return EscapeUnicode(c); }

constexpr EscapeDefault escape_default(char32_t c) {
  switch (c) {
    case U'\t':
      return EscapeDefault::backslash(U't');
    case U'\r':
      return EscapeDefault::backslash(U'r');
    case U'\n':
      return EscapeDefault::backslash(U'n');
    case U'\\':
    case U'\'':
    case U'"':
      return EscapeDefault::backslash(c);
    default:
      break;
  }
  if (c >= 0x20 && c <= 0x7E) return EscapeDefault::printable(c);
  return EscapeDefault::unicode(c);
}

namespace detail {

// The Debug escape; text escapes leave combining marks after the first
// character alone when they are printable, because there they attach to the
// character before them as intended.
inline EscapeDebug escape_debug_ext(char32_t c, bool escape_grapheme_extended) {
  switch (c) {
    case U'\t':
    case U'\r':
    case U'\n':
    case U'\\':
    case U'\'':
    case U'"':
      return EscapeDebug(escape_default(c));
    default:
      break;
  }
  if (escape_grapheme_extended && is_grapheme_extended(c))
    return EscapeDebug(EscapeDefault::unicode(c));
  if (c >= 0x20 && c <= 0x7E) return EscapeDebug(EscapeDefault::printable(c));
  if (c > 0x7E && unicode::printable::is_printable(c)) return EscapeDebug(EscapeDefault::printable(c));
  return EscapeDebug(EscapeDefault::unicode(c));
}

}  // namespace detail

inline EscapeDebug escape_debug(char32_t c) { return detail::escape_debug_ext(c, true); }

}  // namespace vesh::char_
