// The definitions of the operations that `vesh::str` declares; included by
// "vesh/str.hpp". See vesh/str_/core.hpp for the interface.
#pragma once

#include <utility>

#include "vesh/option.hpp"
#include "vesh/panic/location.hpp"
#include "vesh/slice.hpp"
#include "vesh/str_/chars.hpp"
#include "vesh/str_/core.hpp"
#include "vesh/char_/classify.hpp"
#include "vesh/str_/pattern/pattern.hpp"
#include "vesh/str_/slice_error.hpp"
#include "vesh/str_/split.hpp"

namespace vesh {

// The slice covers the text's own storage and must not outlive it. It has len_ elements because
// len_ already counts bytes, not characters.
inline Slice<const u8> str::as_bytes() const { return Slice<const u8>(as_ptr(), len_); }

// Offsets are in bytes. In "aéb", where é fills bytes 1 and 2, slice(1, 3) is "é" while slice(0,
// 2) ends inside é and goes to the failure handler. The default for loc is evaluated where the
// call is written, so the failure names the caller's line.
inline str str::slice(usize begin, usize end, panic::Location loc = panic::Location::caller()) const {
  if (VORN_UNLIKELY(!(begin <= end && is_char_boundary(begin) && is_char_boundary(end))))
    str_::slice_error_fail(*this, begin, end, loc);
  // With begin <= end established, the subtraction cannot wrap. The result borrows this text and
  // copies nothing.
  return str(ptr_ + begin, end - begin);
}
inline str str::slice_from(usize begin, panic::Location loc = panic::Location::caller()) const {
  // No separate range test stands here, so is_char_boundary must also refuse offsets past len_;
  // otherwise len_ - begin would wrap.
  if (VORN_UNLIKELY(!is_char_boundary(begin))) str_::slice_error_fail(*this, begin, len_, loc);
  return str(ptr_ + begin, len_ - begin);
}
inline str str::slice_to(usize end, panic::Location loc = panic::Location::caller()) const {
  if (VORN_UNLIKELY(!is_char_boundary(end))) str_::slice_error_fail(*this, 0, end, loc);
  return str(ptr_, end);
}
// Here last is the offset of the final byte to keep: slice_inclusive(1, 2) on "aéb" becomes
// slice(1, 3), which is "é".
inline str str::slice_inclusive(usize begin, usize last, panic::Location loc = panic::Location::caller()) const {
  // For USIZE_MAX, last + 1 would wrap to 0 and name a different range, so this must be tested
  // before the addition.
  if (VORN_UNLIKELY(last == USIZE_MAX)) str_::traits::str_index_overflow_fail(loc);
  // Passing loc on keeps the outer caller's position; left to its default, it would name this
  // line.
  return slice(begin, last + 1, loc);
}
// Applies the same test as slice, but a bad range yields None instead of reaching the failure
// handler.
inline Option<str> str::get(usize begin, usize end) const {
  if (begin <= end && is_char_boundary(begin) && is_char_boundary(end)) return str(ptr_ + begin, end - begin);
  return None;
}
// A begin beyond the text fails the begin <= end test in get and gives None.
inline Option<str> str::get_from(usize begin) const { return get(begin, len_); }
inline Option<str> str::get_to(usize end) const { return get(0, end); }
// The halves meet at mid and share this text's storage; a mid of 0 or len_ leaves one of them
// empty.
inline std::pair<str, str> str::split_at(usize mid, panic::Location loc = panic::Location::caller()) const {
  if (VORN_UNLIKELY(!is_char_boundary(mid))) str_::slice_error_fail(*this, 0, mid, loc);
  return {str(ptr_, mid), str(ptr_ + mid, len_ - mid)};
}

inline str_::Chars str::chars() const { return str_::Chars(*this); }
inline str_::CharIndices str::char_indices() const { return str_::CharIndices(*this); }
inline str_::Bytes str::bytes() const { return str_::Bytes(*this); }
inline str_::EncodeUtf16 str::encode_utf16() const { return str_::EncodeUtf16(*this); }

inline str str::trim_start() const {
  str_::Chars it(*this);
  for (;;) {
    // Taken before the character is read, so that when that character turns out not to be
    // whitespace it is still part of the result.
    str rest = it.as_str();
    Option<char32_t> c = it.next();
    if (c.is_none() || !char_::is_whitespace(*c)) return rest;
  }
}
inline str str::trim_end() const {
  str_::Chars it(*this);
  for (;;) {
    str rest = it.as_str();
    // Reads from the back, so each pass shortens rest at its end; on empty text this is None at
    // once and the empty rest is returned.
    Option<char32_t> c = it.next_back();
    if (c.is_none() || !char_::is_whitespace(*c)) return rest;
  }
}
// Text that is all whitespace is already empty after the first step, and trim_end returns it
// unchanged.
inline str str::trim() const { return trim_start().trim_end(); }
inline str str::trim_left() const { return trim_start(); }
inline str str::trim_right() const { return trim_end(); }

template <class P>
  requires str_::pattern::NotPlainChar<P>
Option<usize> str::find(P pattern) const {
  // as_pattern reduces the argument to a str or a char32_t, and that type selects the searcher.
  auto m = str_::pattern::into_searcher(*this, str_::pattern::as_pattern(pattern)).next_match();
  if (m.is_none()) return None;
  // A match is a pair of byte offsets, start and exclusive end. Finding U'b' in "aéb" gives 3, not
  // 2.
  return m->first;
}
template <class P>
  requires str_::pattern::NotPlainChar<P>
Option<usize> str::rfind(P pattern) const {
  auto m = str_::pattern::into_searcher(*this, str_::pattern::as_pattern(pattern)).next_match_back();
  if (m.is_none()) return None;
  // Still the start of the match, although the search ran from the back: '-' in "a-b-c" gives 3.
  return m->first;
}
template <class P>
  requires str_::pattern::NotPlainChar<P>
bool str::contains(P pattern) const {
  return str_::pattern::into_searcher(*this, str_::pattern::as_pattern(pattern)).next_match().is_some();
}
template <class P>
  requires str_::pattern::NotPlainChar<P>
bool str::starts_with(P pattern) const {
  // Compares only the bytes at the front, with no searcher and no scan of the rest.
  return str_::pattern::is_prefix_of(str_::pattern::as_pattern(pattern), *this);
}
template <class P>
  requires str_::pattern::NotPlainChar<P>
bool str::ends_with(P pattern) const {
  return str_::pattern::is_suffix_of(str_::pattern::as_pattern(pattern), *this);
}
template <class P>
  requires str_::pattern::NotPlainChar<P>
Option<str> str::strip_prefix(P pattern) const {
  auto p = str_::pattern::as_pattern(pattern);
  // Must come before the subtraction below: a prefix is never longer than the text, so len_ - n
  // cannot wrap.
  if (!str_::pattern::is_prefix_of(p, *this)) return None;
  // For a character this is its UTF-8 length, so stripping U'é' drops two bytes. Only one
  // occurrence is removed.
  usize n = str_::pattern::pattern_len(p);
  return str(ptr_ + n, len_ - n);
}
template <class P>
  requires str_::pattern::NotPlainChar<P>
Option<str> str::strip_suffix(P pattern) const {
  auto p = str_::pattern::as_pattern(pattern);
  if (!str_::pattern::is_suffix_of(p, *this)) return None;
  return str(ptr_, len_ - str_::pattern::pattern_len(p));
}
template <class P>
  requires str_::pattern::NotPlainChar<P>
Option<std::pair<str, str>> str::split_once(P pattern) const {
  auto m = str_::pattern::into_searcher(*this, str_::pattern::as_pattern(pattern)).next_match();
  if (m.is_none()) return None;
  // The match itself belongs to neither part: "k=v=w" at '=' matches {1, 2} and gives "k" and
  // "v=w".
  return std::pair<str, str>(str(ptr_, m->first), str(ptr_ + m->second, len_ - m->second));
}
template <class P>
  requires str_::pattern::NotPlainChar<P>
Option<std::pair<str, str>> str::rsplit_once(P pattern) const {
  auto m = str_::pattern::into_searcher(*this, str_::pattern::as_pattern(pattern)).next_match_back();
  if (m.is_none()) return None;
  // The last match decides here, so "k=v=w" at '=' matches {3, 4} and gives "k=v" and "w".
  return std::pair<str, str>(str(ptr_, m->first), str(ptr_ + m->second, len_ - m->second));
}

template <class P>
  requires str_::pattern::NotPlainChar<P>
auto str::split(P pattern) const {
  auto s = str_::pattern::into_searcher(*this, str_::pattern::as_pattern(pattern));
  // The searcher's type depends on the pattern, hence decltype and the deduced return type.
  return str_::Split<decltype(s)>(*this, s);
}
template <class P>
  requires str_::pattern::NotPlainChar<P>
auto str::rsplit(P pattern) const {
  auto s = str_::pattern::into_searcher(*this, str_::pattern::as_pattern(pattern));
  return str_::RSplit<decltype(s)>(*this, s);
}
template <class P>
  requires str_::pattern::NotPlainChar<P>
auto str::splitn(usize n, P pattern) const {
  auto s = str_::pattern::into_searcher(*this, str_::pattern::as_pattern(pattern));
  return str_::SplitN<decltype(s)>(*this, s, n);
}
template <class P>
  requires str_::pattern::NotPlainChar<P>
auto str::rsplitn(usize n, P pattern) const {
  auto s = str_::pattern::into_searcher(*this, str_::pattern::as_pattern(pattern));
  return str_::RSplitN<decltype(s)>(*this, s, n);
}
template <class P>
  requires str_::pattern::NotPlainChar<P>
auto str::matches(P pattern) const {
  auto s = str_::pattern::into_searcher(*this, str_::pattern::as_pattern(pattern));
  return str_::Matches<decltype(s)>(*this, s);
}
template <class P>
  requires str_::pattern::NotPlainChar<P>
auto str::match_indices(P pattern) const {
  auto s = str_::pattern::into_searcher(*this, str_::pattern::as_pattern(pattern));
  return str_::MatchIndices<decltype(s)>(*this, s);
}
// A plain char pattern, checked where it was written, searches as its
// character.
inline Option<usize> str::find(str_::pattern::CharPattern pattern) const { return find(pattern.as_char()); }
// Passing the character on selects the template above rather than this overload, which would
// otherwise call itself.
inline Option<usize> str::rfind(str_::pattern::CharPattern pattern) const { return rfind(pattern.as_char()); }
inline bool str::contains(str_::pattern::CharPattern pattern) const { return contains(pattern.as_char()); }
inline bool str::starts_with(str_::pattern::CharPattern pattern) const { return starts_with(pattern.as_char()); }
inline bool str::ends_with(str_::pattern::CharPattern pattern) const { return ends_with(pattern.as_char()); }
inline Option<str> str::strip_prefix(str_::pattern::CharPattern pattern) const { return strip_prefix(pattern.as_char()); }
inline Option<str> str::strip_suffix(str_::pattern::CharPattern pattern) const { return strip_suffix(pattern.as_char()); }
inline Option<std::pair<str, str>> str::split_once(str_::pattern::CharPattern pattern) const { return split_once(pattern.as_char()); }
inline Option<std::pair<str, str>> str::rsplit_once(str_::pattern::CharPattern pattern) const { return rsplit_once(pattern.as_char()); }
// The template's return type is deduced, so its body has to come before this call; keep these
// overloads below the templates.
inline auto str::split(str_::pattern::CharPattern pattern) const { return split(pattern.as_char()); }
inline auto str::rsplit(str_::pattern::CharPattern pattern) const { return rsplit(pattern.as_char()); }
inline auto str::splitn(usize n, str_::pattern::CharPattern pattern) const { return splitn(n, pattern.as_char()); }
inline auto str::rsplitn(usize n, str_::pattern::CharPattern pattern) const { return rsplitn(n, pattern.as_char()); }
inline auto str::matches(str_::pattern::CharPattern pattern) const { return matches(pattern.as_char()); }
inline auto str::match_indices(str_::pattern::CharPattern pattern) const { return match_indices(pattern.as_char()); }

inline str_::Lines str::lines() const { return str_::Lines(*this); }
inline str_::SplitWhitespace str::split_whitespace() const { return str_::SplitWhitespace(*this); }

}  // namespace vesh
