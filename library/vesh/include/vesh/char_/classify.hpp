// Character classification and ASCII operations on `char32_t`.
//
//   vesh::char_::is_alphabetic(U'ж');        // true
//   vesh::char_::is_numeric(U'½');           // true (category No)
//   vesh::char_::is_whitespace(U'\u00A0');   // true
//   vesh::char_::to_digit(U'f', 16);         // Some(15)
//   vesh::char_::to_ascii_uppercase(U'é');   // U'é': only ASCII changes
//
// The Unicode operations answer ASCII inline and consult the tables of
// vesh/unicode/unicode_data.hpp for the rest.
#pragma once

#include "vesh/config.hpp"
#include "vesh/option.hpp"
#include "vesh/panicking.hpp"
#include "vesh/primitives.hpp"
#include "vesh/unicode/unicode_data.hpp"

namespace vesh::char_ {

// The largest Unicode scalar value.
inline constexpr char32_t MAX = U'\U0010FFFF';
// U+FFFD, what undecodable input becomes.
inline constexpr char32_t REPLACEMENT_CHARACTER = U'\uFFFD';

// ---- ASCII ----

constexpr bool is_ascii(char32_t c) { return c < 0x80; }
constexpr bool is_ascii_uppercase(char32_t c) { return c >= U'A' && c <= U'Z'; }
constexpr bool is_ascii_lowercase(char32_t c) { return c >= U'a' && c <= U'z'; }
constexpr bool is_ascii_alphabetic(char32_t c) { return is_ascii_uppercase(c) || is_ascii_lowercase(c); }
constexpr bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
constexpr bool is_ascii_alphanumeric(char32_t c) { return is_ascii_alphabetic(c) || is_ascii_digit(c); }
constexpr bool is_ascii_hexdigit(char32_t c) {
  return is_ascii_digit(c) || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F');
}
// ! " # $ % & ' ( ) * + , - . / : ; < = > ? @ [ \ ] ^ _ ` { | } ~
constexpr bool is_ascii_punctuation(char32_t c) {
  return (c >= 0x21 && c <= 0x2F) || (c >= 0x3A && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
         (c >= 0x7B && c <= 0x7E);
}
// Visible ASCII: U+0021 to U+007E.
constexpr bool is_ascii_graphic(char32_t c) { return c >= 0x21 && c <= 0x7E; }
// Space, tab, line feed, form feed and carriage return; not the vertical tab
// U+000B, which the web's definition of whitespace leaves out.
constexpr bool is_ascii_whitespace(char32_t c) {
  return c == U' ' || c == U'\t' || c == U'\n' || c == U'\x0C' || c == U'\r';
}
constexpr bool is_ascii_control(char32_t c) { return c < 0x20 || c == 0x7F; }
constexpr char32_t to_ascii_uppercase(char32_t c) { return is_ascii_lowercase(c) ? c - 32 : c; }
constexpr char32_t to_ascii_lowercase(char32_t c) { return is_ascii_uppercase(c) ? c + 32 : c; }
constexpr bool eq_ignore_ascii_case(char32_t a, char32_t b) { return to_ascii_lowercase(a) == to_ascii_lowercase(b); }

// ---- Unicode properties ----

inline bool is_alphabetic(char32_t c) {
  if (c < 0x80) return is_ascii_alphabetic(c);
  return unicode::unicode_data::alphabetic::lookup(c);
}
inline bool is_lowercase(char32_t c) {
  if (c < 0x80) return is_ascii_lowercase(c);
  return unicode::unicode_data::lowercase::lookup(c);
}
inline bool is_uppercase(char32_t c) {
  if (c < 0x80) return is_ascii_uppercase(c);
  return unicode::unicode_data::uppercase::lookup(c);
}
// White_Space: U+0009 to U+000D, the space, U+0085 and the Unicode spaces.
inline bool is_whitespace(char32_t c) {
  if (c < 0x80) return c == U' ' || (c >= U'\t' && c <= U'\r');
  return unicode::unicode_data::white_space::lookup(c);
}
// The general categories Nd, Nl and No: digits, but also Ⅻ and ½.
inline bool is_numeric(char32_t c) {
  if (c < 0x80) return is_ascii_digit(c);
  return unicode::unicode_data::n::lookup(c);
}
inline bool is_alphanumeric(char32_t c) { return is_alphabetic(c) || is_numeric(c); }
// General category Cc.
constexpr bool is_control(char32_t c) { return unicode::unicode_data::cc::lookup(c); }
// Grapheme_Extend: marks that attach to the character before them. None is
// below U+0300.
inline bool is_grapheme_extended(char32_t c) {
  return c >= 0x300 && unicode::unicode_data::grapheme_extend::lookup(c);
}

// ---- Digits ----

// The value of `c` as a digit of `radix` (2 to 36; letters of either case
// count from 10), or None. A radix above 36 panics.
constexpr Option<u32> to_digit(char32_t c, u32 radix, panic::Location loc = panic::Location::caller()) {
  if (radix > 36) panicking::panic("to_digit: radix is too high (maximum 36)", loc);
  u32 x = static_cast<u32>(c);
  u32 digit = x - U'0';
  if (digit >= 10) {
    // Folding to lowercase first lets one range test cover both cases;
    // anything below 'a' wraps around to a large value.
    digit = (x | 0x20) - U'a';
    digit = digit < 26 ? digit + 10 : ~u32{0};
  }
  if (digit < radix) return digit;
  return None;
}
constexpr bool is_digit(char32_t c, u32 radix, panic::Location loc = panic::Location::caller()) {
  return to_digit(c, radix, loc).is_some();
}

}  // namespace vesh::char_
