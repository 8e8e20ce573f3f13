// The Two-Way substring search (Crochemore and Perrin): construction by two
// maximal-suffix computations, and the forward and backward scans, each
// compiled once for periodic needles (with memory) and once for the rest.
//
// Two skips run in front of the window tests; both only ever move the
// window forward (backward, from the back) past windows that cannot match,
// and only where the needle prefix memory is empty or the window test would
// empty it, so they lose nothing the window tests know and the scan stays
// linear:
//  1. A vector filter (pair_scan.cpp) for two needle bytes that are rare in
//     text, by a fixed table of byte frequencies. Where it keeps finding
//     candidates a few bytes apart it costs more than it saves, and it
//     turns itself off for the rest of the call.
//  2. Then, where a window fails at its first comparison (the needle byte at
//     the critical position), the scan would move by one and compare the
//     same needle byte again; `memchr` finds the next place where that byte
//     is instead. It too turns itself off where the jumps turn out short.

#include "vesh/str_/pattern/two_way_searcher.hpp"

#include "pair_scan.hpp"
#include "vesh/arch/simd.hpp"
#include "vesh/slice/memchr.hpp"

namespace vesh::str_::pattern {

namespace {

u64 byteset_of(const u8* p, usize n) {
  u64 set = 0;
  for (usize i = 0; i < n; ++i) set |= u64{1} << (p[i] & 63);
  return set;
}

// "a sorts before b" in the chosen order; a template parameter, so each
// order gets its own tight loop.
template <bool Greater>
VORN_INLINE bool before(u8 a, u8 b) {
  return Greater ? a > b : a < b;
}

template <bool Greater>
std::pair<usize, usize> maximal_suffix_in(const u8* p, usize n) {
  usize left = 0, right = 1, offset = 0, period = 1;
  while (right + offset < n) {
    u8 a = p[right + offset];
    u8 b = p[left + offset];
    if (before<Greater>(a, b)) {
      // The suffix at `right` is smaller: it runs on in the current period.
      right += offset + 1;
      offset = 0;
      period = right - left;
    } else if (a == b) {
      if (offset + 1 == period) {
        right += offset + 1;
        offset = 0;
      } else {
        ++offset;
      }
    } else {
      // The suffix at `right` is larger: it is the new maximal suffix.
      left = right;
      ++right;
      offset = 0;
      period = 1;
    }
  }
  return {left, period};
}

template <bool Greater>
usize reverse_maximal_suffix_in(const u8* p, usize n, usize known_period) {
  usize left = 0, right = 1, offset = 0, period = 1;
  while (right + offset < n) {
    u8 a = p[n - (1 + right + offset)];
    u8 b = p[n - (1 + left + offset)];
    if (before<Greater>(a, b)) {
      right += offset + 1;
      offset = 0;
      period = right - left;
    } else if (a == b) {
      if (offset + 1 == period) {
        right += offset + 1;
        offset = 0;
      } else {
        ++offset;
      }
    } else {
      left = right;
      ++right;
      offset = 0;
      period = 1;
    }
    // A factorisation with the needle's own period is critical already.
    if (period == known_period) break;
  }
  return left;
}

}  // namespace

std::pair<usize, usize> TwoWaySearcher::maximal_suffix(Slice<const u8> arr, bool order_greater) {
  return order_greater ? maximal_suffix_in<true>(arr.as_ptr(), arr.len())
                       : maximal_suffix_in<false>(arr.as_ptr(), arr.len());
}

usize TwoWaySearcher::reverse_maximal_suffix(Slice<const u8> arr, usize known_period, bool order_greater) {
  return order_greater ? reverse_maximal_suffix_in<true>(arr.as_ptr(), arr.len(), known_period)
                       : reverse_maximal_suffix_in<false>(arr.as_ptr(), arr.len(), known_period);
}

TwoWaySearcher::TwoWaySearcher(Slice<const u8> needle, usize end_)
    : crit_pos(0), crit_pos_back(0), period(0), byteset(0), position(0), end(end_), memory(0), memory_back(0) {
  const u8* p = needle.as_ptr();
  const usize n = needle.len();
  auto [crit_pos_false, period_false] = maximal_suffix(needle, false);
  auto [crit_pos_true, period_true] = maximal_suffix(needle, true);
  if (crit_pos_false > crit_pos_true) {
    crit_pos = crit_pos_false;
    period = period_false;
  } else {
    crit_pos = crit_pos_true;
    period = period_true;
  }

  bool short_period = true;
  for (usize i = 0; i < crit_pos; ++i)
    if (p[i] != p[period + i]) {
      short_period = false;
      break;
    }

  if (short_period) {
    // The period is exact: after a shift by it, the needle's prefix of
    // length n - period is known to match, which `memory` records.
    usize back_false = reverse_maximal_suffix(needle, period, false);
    usize back_true = reverse_maximal_suffix(needle, period, true);
    crit_pos_back = n - (back_false > back_true ? back_false : back_true);
    byteset = byteset_of(p, period);
    memory = 0;
    memory_back = n;
  } else {
    // Any shift up to the larger half plus one is safe; no memory is kept.
    crit_pos_back = crit_pos;
    period = (crit_pos > n - crit_pos ? crit_pos : n - crit_pos) + 1;
    byteset = byteset_of(p, n);
    memory = USIZE_MAX;
    memory_back = USIZE_MAX;
  }
}

namespace {

// How common a byte is in text, 0 (rare) to 255 (everywhere): spaces and
// frequent lower-case letters first, then other letters, digits and
// punctuation; capitals, control bytes and the rest are rare.
constexpr u8 byte_rank(u8 b) {
  constexpr const char* BY_FREQUENCY = " etaoinshrdlcumwfgypbvkjxqz\n.,_-()=;:/\"'0123456789";
  for (usize i = 0; BY_FREQUENCY[i] != 0; ++i)
    if (static_cast<u8>(BY_FREQUENCY[i]) == b) return static_cast<u8>(255 - i * 3);
  if (b >= 'A' && b <= 'Z') return 90;
  if (b >= 0x80) return 60;
  return 30;
}
struct RankTable {
  u8 rank[256];
  constexpr RankTable() : rank{} {
    for (usize b = 0; b < 256; ++b) rank[b] = byte_rank(static_cast<u8>(b));
  }
};
constexpr RankTable RANKS;

// The two needle positions whose bytes are likely rarest in text, rarest
// first (one position for a one-byte needle). Ties go to the later position.
detail::BytePair rare_pair(const u8* needle, usize n) {
  usize first = n - 1, second = USIZE_MAX;
  for (usize i = n - 1; i-- > 0;) {
    u8 r = RANKS.rank[needle[i]];
    if (r < RANKS.rank[needle[first]]) {
      second = first;
      first = i;
    } else if (second == USIZE_MAX || r < RANKS.rank[needle[second]]) {
      second = i;
    }
  }
  if (second == USIZE_MAX) second = first;
  return {first, second, needle[first], needle[second]};
}

// Whether a skip pays: a jump shorter than `SHORT` is a strike, a long one
// takes a strike back, and too many strikes turn the skip off.
template <usize SHORT, usize LONG, int STRIKES>
struct Judge {
  bool on = true;
  int strikes = 0;
  void jumped(usize distance) {
    if (distance < SHORT) {
      if (++strikes > STRIKES) on = false;
    } else if (distance >= LONG && strikes > 0) {
      --strikes;
    }
  }
};
// A filter call costs about as much as testing a few windows by hand.
using FilterJudge = Judge<16, 64, 8>;
using ByteJudge = Judge<32, 32, 16>;

template <bool LongPeriod>
Option<std::pair<usize, usize>> search_forward(TwoWaySearcher& s, const u8* hay, usize hay_len, const u8* needle,
                                               usize n) {
  const usize crit_pos = s.crit_pos;
  const usize period = s.period;
  usize position = s.position;
  usize memory = s.memory;
  auto none = [&]() -> Option<std::pair<usize, usize>> {
    s.position = hay_len;
    s.memory = LongPeriod ? USIZE_MAX : 0;
    return None;
  };
  if (position > hay_len || n > hay_len - position) return none();
  const usize last = hay_len - n;  // the last window start
  const arch::SimdLevel level = arch::simd_level();
  const detail::BytePair pair = rare_pair(needle, n);
  FilterJudge filter;
  ByteJudge byte_skip;
  for (;;) {
    if (position > last) return none();
    if (filter.on && (LongPeriod || memory == 0)) {
      auto candidate = detail::first_pair(level, hay, position, last, pair);
      if (candidate.is_none()) return none();
      filter.jumped(*candidate - position);
      position = *candidate;
    }
    const u8* window = hay + position;
    if (!s.byteset_contains(window[n - 1])) {
      position += n;
      if (!LongPeriod) memory = 0;
      continue;
    }
    usize start = LongPeriod ? crit_pos : (crit_pos > memory ? crit_pos : memory);
    usize i = start;
    while (i < n && needle[i] == window[i]) ++i;
    if (i < n) {
      if (i == crit_pos && !filter.on && byte_skip.on) {
        // Windows from position + 1 on whose byte at the critical position
        // is right; memory is empty either way.
        if (position == last) return none();
        usize from = position + 1 + crit_pos;
        auto found = slice::memchr::memchr(needle[crit_pos], Slice<const u8>(hay + from, last + crit_pos + 1 - from));
        if (found.is_none()) return none();
        byte_skip.jumped(*found + 1);
        position += *found + 1;
        if (!LongPeriod) memory = 0;
        continue;
      }
      position += i - crit_pos + 1;
      if (!LongPeriod) memory = 0;
      continue;
    }
    usize stop = LongPeriod ? 0 : memory;
    usize j = crit_pos;
    while (j > stop && needle[j - 1] == window[j - 1]) --j;
    if (j > stop) {
      position += period;
      if (!LongPeriod) memory = n - period;
      continue;
    }
    usize match_pos = position;
    s.position = position + n;
    s.memory = LongPeriod ? USIZE_MAX : 0;
    return std::pair<usize, usize>(match_pos, match_pos + n);
  }
}

template <bool LongPeriod>
Option<std::pair<usize, usize>> search_backward(TwoWaySearcher& s, const u8* hay, usize hay_len, const u8* needle,
                                                usize n) {
  const usize crit_pos = s.crit_pos_back;
  const usize period = s.period;
  const usize lower = s.position;  // windows start here or later
  usize end = s.end;
  usize memory = s.memory_back;
  auto none = [&]() -> Option<std::pair<usize, usize>> {
    s.end = lower;
    s.memory_back = LongPeriod ? USIZE_MAX : n;
    return None;
  };
  if (end > hay_len || end < lower || end - lower < n) return none();
  const arch::SimdLevel level = arch::simd_level();
  const detail::BytePair pair = rare_pair(needle, n);
  FilterJudge filter;
  ByteJudge byte_skip;
  for (;;) {
    if (end < lower || end - lower < n) return none();
    if (filter.on && (LongPeriod || memory == n)) {
      auto candidate = detail::last_pair(level, hay, lower, end - n, hay_len - n, pair);
      if (candidate.is_none()) return none();
      filter.jumped(end - n - *candidate);
      end = *candidate + n;
    }
    const u8* window = hay + (end - n);
    if (!s.byteset_contains(window[0])) {
      end -= n;
      if (!LongPeriod) memory = n;
      continue;
    }
    // Left part first, from the critical position down.
    usize crit = LongPeriod ? crit_pos : (crit_pos < memory ? crit_pos : memory);
    usize i = crit;
    while (i > 0 && needle[i - 1] == window[i - 1]) --i;
    if (i > 0) {
      if (i == crit_pos && !filter.on && byte_skip.on) {
        // Windows ending before `end` whose byte just below the critical
        // position is right.
        if (end - n == lower) return none();
        usize from = lower + crit_pos - 1;
        usize to = end - n + crit_pos - 1;  // exclusive
        auto found = slice::memchr::memrchr(needle[crit_pos - 1], Slice<const u8>(hay + from, to - from));
        if (found.is_none()) return none();
        usize new_end = lower + *found + n;
        byte_skip.jumped(end - new_end);
        end = new_end;
        if (!LongPeriod) memory = n;
        continue;
      }
      end -= crit_pos - (i - 1);
      if (!LongPeriod) memory = n;
      continue;
    }
    // Then the right part, up to where the needle is known to match.
    usize needle_end = LongPeriod ? n : memory;
    usize j = crit_pos;
    while (j < needle_end && needle[j] == window[j]) ++j;
    if (j < needle_end) {
      end -= period;
      if (!LongPeriod) memory = period;
      continue;
    }
    usize match_pos = end - n;
    s.end = match_pos;
    s.memory_back = LongPeriod ? USIZE_MAX : n;
    return std::pair<usize, usize>(match_pos, match_pos + n);
  }
}

}  // namespace

Option<std::pair<usize, usize>> TwoWaySearcher::next_match(Slice<const u8> haystack, Slice<const u8> needle) {
  // Searching from both ends, the front search stops where the back one is.
  usize limit = haystack.len() < end ? haystack.len() : end;
  if (is_long_period()) return search_forward<true>(*this, haystack.as_ptr(), limit, needle.as_ptr(), needle.len());
  return search_forward<false>(*this, haystack.as_ptr(), limit, needle.as_ptr(), needle.len());
}

Option<std::pair<usize, usize>> TwoWaySearcher::next_match_back(Slice<const u8> haystack, Slice<const u8> needle) {
  if (is_long_period())
    return search_backward<true>(*this, haystack.as_ptr(), haystack.len(), needle.as_ptr(), needle.len());
  return search_backward<false>(*this, haystack.as_ptr(), haystack.len(), needle.as_ptr(), needle.len());
}

}  // namespace vesh::str_::pattern
