// `nusk::str`, borrowed UTF-8 text, and the text module `nusk::str_`.
//
//   nusk::str s = "héllo wörld";
//   s.find("wö");                              // Some(7)
//   for (nusk::str w : s.split(' ')) ...
//   auto r = nusk::str_::from_utf8(bytes);      // Err(Utf8Error) when not UTF-8
//   auto up = nusk::str_::to_uppercase(s);     // a new nusk::String
//
// `str` is vesh::str (vesh/str.hpp has its operations); `str_` gathers the
// freestanding layer's text functions and iterators with the heap layer's
// ones that make new Strings (case mapping, `to_owned`, `repeat`).
#pragma once

#include "pilv/str_/case.hpp"
#include "pilv/str_/owned.hpp"
#include "vesh/str.hpp"
#include "vesh/str_/chars.hpp"
#include "vesh/str_/converts.hpp"
#include "vesh/str_/error.hpp"
#include "vesh/str_/escape.hpp"
#include "vesh/str_/lossy.hpp"
#include "vesh/str_/split.hpp"
#include "vesh/str_/str_mut.hpp"

namespace nusk {
using vesh::str;
}  // namespace nusk

namespace nusk::str_ {

using pilv::str_::clone_into;
using pilv::str_::repeat;
using pilv::str_::to_lowercase;
using pilv::str_::to_owned;
using pilv::str_::to_uppercase;
using vesh::str_::Bytes;
using vesh::str_::CharIndices;
using vesh::str_::Chars;
using vesh::str_::EncodeUtf16;
using vesh::str_::escape_debug;
using vesh::str_::escape_default;
using vesh::str_::escape_unicode;
using vesh::str_::from_utf8;
using vesh::str_::from_utf8_mut;
using vesh::str_::from_utf8_unchecked;
using vesh::str_::from_utf8_unchecked_mut;
using vesh::str_::Lines;
using vesh::str_::MatchIndices;
using vesh::str_::Matches;
using vesh::str_::RSplit;
using vesh::str_::RSplitN;
using vesh::str_::Split;
using vesh::str_::SplitN;
using vesh::str_::SplitWhitespace;
using vesh::str_::StrMut;
using vesh::str_::ParseBoolError;
using vesh::str_::Utf8Error;

namespace iter {
using vesh::str_::iter::EscapeDebug;
using vesh::str_::iter::EscapeDefault;
using vesh::str_::iter::EscapeUnicode;
}  // namespace iter

namespace lossy {
using vesh::str_::lossy::Utf8Lossy;
using vesh::str_::lossy::Utf8LossyChunk;
using vesh::str_::lossy::Utf8LossyChunksIter;
}  // namespace lossy

}  // namespace nusk::str_
