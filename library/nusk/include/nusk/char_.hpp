// The character module `nusk::char_`: classification, case mapping,
// escapes, conversion from integers, UTF-8 and UTF-16 encoding of
// characters, which are `char32_t` values holding Unicode scalar values.
//
//   nusk::char_::is_alphabetic(U'ж');              // true
//   nusk::char_::to_digit(U'f', 16);               // Some(15)
//   for (char32_t c : nusk::char_::to_uppercase(U'ß')) ...   // 'S', 'S'
//   nusk::char_::from_u32(0xD800);                 // None: a surrogate
//
// The operations are the freestanding layer's (vesh/char_/*.hpp document
// them).
#pragma once

#include "vesh/char_/case_mapping.hpp"
#include "vesh/char_/classify.hpp"
#include "vesh/char_/convert.hpp"
#include "vesh/char_/decode.hpp"
#include "vesh/char_/encode.hpp"
#include "vesh/char_/escape.hpp"

namespace nusk::char_ {

using vesh::char_::CharTryFromError;
using vesh::char_::ParseCharError;
using vesh::char_::decode_utf16;
using vesh::char_::DecodeUtf16;
using vesh::char_::DecodeUtf16Error;
using vesh::char_::encode_utf8_raw;
using vesh::char_::eq_ignore_ascii_case;
using vesh::char_::escape_debug;
using vesh::char_::escape_default;
using vesh::char_::escape_unicode;
using vesh::char_::EscapeDebug;
using vesh::char_::EscapeDefault;
using vesh::char_::EscapeUnicode;
using vesh::char_::from_u32;
using vesh::char_::is_alphabetic;
using vesh::char_::is_alphanumeric;
using vesh::char_::is_ascii;
using vesh::char_::is_ascii_alphabetic;
using vesh::char_::is_ascii_alphanumeric;
using vesh::char_::is_ascii_control;
using vesh::char_::is_ascii_digit;
using vesh::char_::is_ascii_graphic;
using vesh::char_::is_ascii_hexdigit;
using vesh::char_::is_ascii_lowercase;
using vesh::char_::is_ascii_punctuation;
using vesh::char_::is_ascii_uppercase;
using vesh::char_::is_ascii_whitespace;
using vesh::char_::is_control;
using vesh::char_::is_digit;
using vesh::char_::is_grapheme_extended;
using vesh::char_::is_lowercase;
using vesh::char_::is_numeric;
using vesh::char_::is_uppercase;
using vesh::char_::is_whitespace;
using vesh::char_::len_utf8;
using vesh::char_::MAX;
using vesh::char_::REPLACEMENT_CHARACTER;
using vesh::char_::to_ascii_lowercase;
using vesh::char_::to_ascii_uppercase;
using vesh::char_::to_digit;
using vesh::char_::to_lowercase;
using vesh::char_::to_uppercase;
using vesh::char_::ToLowercase;
using vesh::char_::ToUppercase;
using vesh::char_::try_from_u32;

}  // namespace nusk::char_
