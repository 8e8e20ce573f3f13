// `EmptyNeedle`: the searcher of the empty string. It matches at every
// character boundary, both ends included, and rejects each character in
// between:
//
//   "" in "ab": Match(0,0) Reject(0,1) Match(1,1) Reject(1,2) Match(2,2) Done
//
// Steps may be taken from both ends in any mix: each boundary and each
// character is reported once, by the end that reaches it first.
#pragma once

#include "vesh/config.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str_/fmt_decl.hpp"
#include "vesh/str_/core.hpp"
#include "vesh/str_/pattern/search_step.hpp"
#include "vesh/str_/validations.hpp"

namespace vesh::str_::pattern {

struct EmptyNeedle {
  usize position;  // forward cursor
  usize end;       // backward cursor
  bool is_match_fw;
  bool is_match_bw;

  explicit EmptyNeedle(usize haystack_len) : position(0), end(haystack_len), is_match_fw(true), is_match_bw(true) {}

  // "EmptyNeedle { position: 0, end: 2, is_match_fw: true, is_match_bw: true }".
  VORN_EXPORT fmt::Result debug(fmt::Formatter& f) const;

  SearchStep next(str haystack) {
    bool is_match = is_match_fw;
    is_match_fw = !is_match_fw;
    if (is_match) {
      // Where the cursors meet, the boundary belongs to whichever end
      // reaches it first; the other end is done.
      if (position == end && !is_match_bw) return SearchStep::done();
      return SearchStep::match(position, position);
    }
    if (position >= end) {
      // Done stays done: the next call must not match again.
      is_match_fw = false;
      return SearchStep::done();
    }
    usize start = position;
    position += validations::utf8_char_width(haystack.as_ptr()[position]);
    return SearchStep::reject(start, position);
  }

  SearchStep next_back(str haystack) {
    bool is_match = is_match_bw;
    is_match_bw = !is_match_bw;
    if (is_match) {
      if (end == position && !is_match_fw) return SearchStep::done();
      return SearchStep::match(end, end);
    }
    if (end <= position) {
      is_match_bw = false;
      return SearchStep::done();
    }
    usize stop = end;
    do --end;
    while (!haystack.is_char_boundary(end));
    return SearchStep::reject(end, stop);
  }
};

}  // namespace vesh::str_::pattern
