// `SearchStep`: one step of a searcher over a haystack, a byte range that
// matched, a byte range that did not, or the end.
//
//   vesh::str_::pattern::StrSearcher s("ab", "");
//   s.next();   // Match(0, 0)
//   s.next();   // Reject(0, 1)
#pragma once

#include "vesh/config.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str_/fmt_decl.hpp"

namespace vesh::str_::pattern {

struct SearchStep {
  enum class Kind : u8 { Match, Reject, Done };
  Kind kind;
  usize start;  // meaningful for Match and Reject
  usize end;

  static constexpr SearchStep match(usize start, usize end) { return {Kind::Match, start, end}; }
  static constexpr SearchStep reject(usize start, usize end) { return {Kind::Reject, start, end}; }
  static constexpr SearchStep done() { return {Kind::Done, 0, 0}; }
  constexpr bool is_match() const { return kind == Kind::Match; }
  constexpr bool is_reject() const { return kind == Kind::Reject; }
  constexpr bool is_done() const { return kind == Kind::Done; }

  // "Match(0, 2)", "Reject(2, 3)" or "Done".
  VORN_EXPORT fmt::Result debug(fmt::Formatter& f) const;

  friend constexpr bool operator==(const SearchStep& a, const SearchStep& b) {
    return a.kind == b.kind && (a.kind == Kind::Done || (a.start == b.start && a.end == b.end));
  }
};

}  // namespace vesh::str_::pattern
