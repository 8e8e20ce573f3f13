// The iterators that cut text at the matches of a pattern. They are made by
// the methods of `str` and work with range-for; each takes its items from
// the front (`next`) and most also from the back (`next_back`):
//
//   for (vesh::str part : vesh::str("a,b,,c").split(',')) { ... }   // "a" "b" "" "c"
//   vesh::str("a,b,c").splitn(2, ',');                              // "a" "b,c"
//   vesh::str("a,b,c").rsplit(',');                                 // "c" "b" "a"
//   vesh::str("x\r\ny\n").lines();                                  // "x" "y"
//   vesh::str("  a  b ").split_whitespace();                        // "a" "b"
//   vesh::str("abab").matches("ab").count();                        // 2
#pragma once

#include <utility>

#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str_/core.hpp"
#include "vesh/str_/chars.hpp"
#include "vesh/str_/detail/range_for.hpp"
#include "vesh/char_/classify.hpp"
#include "vesh/str_/pattern/char_searcher.hpp"

namespace vesh::str_ {

namespace detail {

inline str sub(str s, usize begin, usize end) { return str(s.data() + begin, end - begin); }

// The pieces between matches. `allow_trailing_empty` false drops an empty
// last piece (the text after a final terminator).
template <class S>
class SplitInternal {
 public:
  SplitInternal(str haystack, S matcher, bool allow_trailing_empty)
      : haystack_(haystack),
        start_(0),
        end_(haystack.len()),
        matcher_(matcher),
        allow_trailing_empty_(allow_trailing_empty),
        finished_(false) {}

  Option<str> get_end() {
    if (!finished_) {
      finished_ = true;
      if (allow_trailing_empty_ || end_ > start_) return sub(haystack_, start_, end_);
    }
    return None;
  }

  Option<str> next() {
    if (finished_) return None;
    auto m = matcher_.next_match();
    // A match outside what is left (met from the other end already) ends
    // the pieces like no match.
    if (m.is_none() || m->first < start_ || m->second > end_) return get_end();
    str piece = sub(haystack_, start_, m->first);
    start_ = m->second;
    return piece;
  }

  Option<str> next_back() {
    if (finished_) return None;
    if (!allow_trailing_empty_) {
      allow_trailing_empty_ = true;
      Option<str> piece = next_back();
      if (piece.is_some() && !piece->is_empty()) return piece;
      if (finished_) return None;
    }
    auto m = matcher_.next_match_back();
    if (m.is_none() || m->first < start_ || m->second > end_) {
      finished_ = true;
      return sub(haystack_, start_, end_);
    }
    str piece = sub(haystack_, m->second, end_);
    end_ = m->first;
    return piece;
  }

  // The text not yet handed out.
  Option<str> remainder() const {
    if (finished_) return None;
    return sub(haystack_, start_, end_);
  }

 private:
  str haystack_;
  usize start_;
  usize end_;
  S matcher_;
  bool allow_trailing_empty_;
  bool finished_;
};

}  // namespace detail

template <class S>
class Split : public detail::RangeFor<Split<S>, str> {
 public:
  Split(str haystack, S matcher) : inner_(haystack, matcher, true) {}
  Option<str> next() { return inner_.next(); }
  Option<str> next_back() { return inner_.next_back(); }
  Option<str> remainder() const { return inner_.remainder(); }
  detail::Rev<Split> rev() const { return detail::Rev<Split>(*this); }

 private:
  detail::SplitInternal<S> inner_;
};

template <class S>
class RSplit : public detail::RangeFor<RSplit<S>, str> {
 public:
  RSplit(str haystack, S matcher) : inner_(haystack, matcher, true) {}
  Option<str> next() { return inner_.next_back(); }
  Option<str> next_back() { return inner_.next(); }

 private:
  detail::SplitInternal<S> inner_;
};

// At most `n` pieces; the last holds the rest of the text.
template <class S>
class SplitN : public detail::RangeFor<SplitN<S>, str> {
 public:
  SplitN(str haystack, S matcher, usize n) : inner_(haystack, matcher, true), count_(n) {}
  Option<str> next() {
    if (count_ == 0) return None;
    if (--count_ == 0) return inner_.get_end();
    return inner_.next();
  }

 private:
  detail::SplitInternal<S> inner_;
  usize count_;
};

// At most `n` pieces from the back; the last holds the front of the text.
template <class S>
class RSplitN : public detail::RangeFor<RSplitN<S>, str> {
 public:
  RSplitN(str haystack, S matcher, usize n) : inner_(haystack, matcher, true), count_(n) {}
  Option<str> next() {
    if (count_ == 0) return None;
    if (--count_ == 0) return inner_.get_end();
    return inner_.next_back();
  }

 private:
  detail::SplitInternal<S> inner_;
  usize count_;
};

// The matched text of each match, from the front or the back.
template <class S>
class Matches : public detail::RangeFor<Matches<S>, str> {
 public:
  Matches(str haystack, S matcher) : haystack_(haystack), matcher_(matcher) {}
  Option<str> next() {
    auto m = matcher_.next_match();
    if (m.is_none()) return None;
    return detail::sub(haystack_, m->first, m->second);
  }
  Option<str> next_back() {
    auto m = matcher_.next_match_back();
    if (m.is_none()) return None;
    return detail::sub(haystack_, m->first, m->second);
  }
  detail::Rev<Matches> rev() const { return detail::Rev<Matches>(*this); }

 private:
  str haystack_;
  S matcher_;
};

// Each match with its byte position.
template <class S>
class MatchIndices : public detail::RangeFor<MatchIndices<S>, std::pair<usize, str>> {
 public:
  MatchIndices(str haystack, S matcher) : haystack_(haystack), matcher_(matcher) {}
  Option<std::pair<usize, str>> next() {
    auto m = matcher_.next_match();
    if (m.is_none()) return None;
    return std::pair<usize, str>(m->first, detail::sub(haystack_, m->first, m->second));
  }
  Option<std::pair<usize, str>> next_back() {
    auto m = matcher_.next_match_back();
    if (m.is_none()) return None;
    return std::pair<usize, str>(m->first, detail::sub(haystack_, m->first, m->second));
  }
  detail::Rev<MatchIndices> rev() const { return detail::Rev<MatchIndices>(*this); }

 private:
  str haystack_;
  S matcher_;
};

// Lines ended by "\n" or "\r\n" (the ending is not part of the line); a
// final ending does not start an empty line.
class Lines : public detail::RangeFor<Lines, str> {
 public:
  explicit Lines(str s) : end_(s.data() + s.len()), inner_(s, pattern::CharSearcher(s, U'\n'), false) {}
  Option<str> next() { return strip_cr(inner_.next()); }
  Option<str> next_back() { return strip_cr(inner_.next_back()); }
  detail::Rev<Lines> rev() const { return detail::Rev<Lines>(*this); }

 private:
  // A carriage return belongs to the line ending only before a line feed.
  Option<str> strip_cr(Option<str> line) const {
    if (line.is_none()) return line;
    str l = *line;
    const char* after = l.data() + l.len();
    if (!l.is_empty() && after[-1] == '\r' && after < end_ && *after == '\n')
      return str(l.data(), l.len() - 1);
    return l;
  }
  const char* end_;
  detail::SplitInternal<pattern::CharSearcher> inner_;
};

// The non-empty runs of text between whitespace.
class SplitWhitespace : public detail::RangeFor<SplitWhitespace, str> {
 public:
  explicit SplitWhitespace(str s) : p_(s.as_ptr()), end_(s.as_ptr() + s.len()) {}

  Option<str> next() {
    for (;;) {  // skip whitespace
      if (p_ == end_) return None;
      const u8* q = p_;
      if (!char_::is_whitespace(validations::next_code_point(q, end_))) break;
      p_ = q;
    }
    const u8* start = p_;
    while (p_ < end_) {  // the word runs up to the next whitespace
      const u8* q = p_;
      if (char_::is_whitespace(validations::next_code_point(q, end_))) break;
      p_ = q;
    }
    return str::from_utf8_unchecked(start, static_cast<usize>(p_ - start));
  }
  Option<str> next_back() {
    for (;;) {
      if (end_ == p_) return None;
      const u8* q = end_;
      if (!char_::is_whitespace(validations::next_code_point_reverse(p_, q))) break;
      end_ = q;
    }
    const u8* stop = end_;
    while (end_ > p_) {
      const u8* q = end_;
      if (char_::is_whitespace(validations::next_code_point_reverse(p_, q))) break;
      end_ = q;
    }
    return str::from_utf8_unchecked(end_, static_cast<usize>(stop - end_));
  }
  detail::Rev<SplitWhitespace> rev() const { return detail::Rev<SplitWhitespace>(*this); }

 private:
  const u8* p_;
  const u8* end_;
};

}  // namespace vesh::str_
