// `StrSearcher`: the searcher of a string needle in a string haystack.
//
//   vesh::str_::pattern::StrSearcher s("xabab", "ab");
//   s.next_match();        // Some({1, 3})
//   s.next_match();        // Some({3, 5})
//   s.next_match();        // None
//
// `next` reports every step (matches and the rejected ranges between them,
// always on character boundaries); `next_match` skips to the next match.
// Matches do not overlap. The `_back` forms search from the end.
#pragma once

#include <utility>

#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"
#include "vesh/str_/core.hpp"
#include "vesh/str_/pattern/empty_needle.hpp"
#include "vesh/str_/pattern/search_step.hpp"
#include "vesh/str_/pattern/two_way_searcher.hpp"

namespace vesh::str_::pattern {

// Which searcher a needle needs: the empty needle is special.
struct StrSearcherImpl {
  enum class Kind : u8 { Empty, TwoWay };
  Kind kind;
  union {
    EmptyNeedle empty;
    TwoWaySearcher two_way;
  };
  explicit StrSearcherImpl(EmptyNeedle e) : kind(Kind::Empty), empty(e) {}
  explicit StrSearcherImpl(TwoWaySearcher t) : kind(Kind::TwoWay), two_way(t) {}
};

class StrSearcher {
 public:
  StrSearcher(str haystack, str needle)
      : haystack_(haystack), needle_(needle), searcher_(make(haystack, needle)) {}

  str haystack() const { return haystack_; }
  str needle() const { return needle_; }
  const StrSearcherImpl& searcher() const { return searcher_; }

  // "StrSearcher { haystack: \"ab\", needle: \"b\", searcher: TwoWay(TwoWaySearcher { .. }) }",
  // or "searcher: Empty(EmptyNeedle { .. })".
  VORN_EXPORT fmt::Result debug(fmt::Formatter& f) const;

  SearchStep next() {
    if (searcher_.kind == StrSearcherImpl::Kind::Empty) return searcher_.empty.next(haystack_);
    TwoWaySearcher& s = searcher_.two_way;
    usize start = s.position;
    auto found = s.next_match(bytes(haystack_), bytes(needle_));
    if (found.is_none()) {
      if (start < s.position) return SearchStep::reject(start, s.position);
      return SearchStep::done();
    }
    if (found->first > start) {
      // Report the gap first; the window at the match is tested again by
      // the next call, which is cheaper than keeping the match aside.
      s.position = found->first;
      if (!s.is_long_period()) s.memory = 0;
      return SearchStep::reject(start, found->first);
    }
    return SearchStep::match(found->first, found->second);
  }

  Option<std::pair<usize, usize>> next_match() {
    if (searcher_.kind == StrSearcherImpl::Kind::TwoWay)
      return searcher_.two_way.next_match(bytes(haystack_), bytes(needle_));
    for (;;) {
      SearchStep step = searcher_.empty.next(haystack_);
      if (step.is_match()) return std::pair<usize, usize>(step.start, step.end);
      if (step.is_done()) return None;
    }
  }

  SearchStep next_back() {
    if (searcher_.kind == StrSearcherImpl::Kind::Empty) return searcher_.empty.next_back(haystack_);
    TwoWaySearcher& s = searcher_.two_way;
    usize stop = s.end;
    auto found = s.next_match_back(bytes(haystack_), bytes(needle_));
    if (found.is_none()) {
      if (stop > s.end) return SearchStep::reject(s.end, stop);
      return SearchStep::done();
    }
    if (found->second < stop) {
      s.end = found->second;
      if (!s.is_long_period()) s.memory_back = needle_.len();
      return SearchStep::reject(found->second, stop);
    }
    return SearchStep::match(found->first, found->second);
  }

  Option<std::pair<usize, usize>> next_match_back() {
    if (searcher_.kind == StrSearcherImpl::Kind::TwoWay)
      return searcher_.two_way.next_match_back(bytes(haystack_), bytes(needle_));
    for (;;) {
      SearchStep step = searcher_.empty.next_back(haystack_);
      if (step.is_match()) return std::pair<usize, usize>(step.start, step.end);
      if (step.is_done()) return None;
    }
  }

 private:
  static Slice<const u8> bytes(str s) { return Slice<const u8>(s.as_ptr(), s.len()); }
  static StrSearcherImpl make(str haystack, str needle) {
    if (needle.is_empty()) return StrSearcherImpl(EmptyNeedle(haystack.len()));
    return StrSearcherImpl(TwoWaySearcher(bytes(needle), haystack.len()));
  }

  str haystack_;
  str needle_;
  StrSearcherImpl searcher_;
};

}  // namespace vesh::str_::pattern
