// `TwoWaySearcher`: substring search in linear time and constant space.
//
// The needle is split at a critical position into u and v; a window is
// tested right part first, then left part, and a mismatch shifts the window
// by an amount that never skips a match. Periodic needles (short period)
// remember how much of the needle is known to match after a shift by the
// period, so no byte is compared twice. A 64-bit set of the needle's bytes
// (by byte value mod 64) skips a whole needle length whenever the byte under
// the window's last position cannot occur in the needle. In front of the
// window tests a vector filter skips to the next window that holds two of
// the needle's rarest bytes (16 or 32 windows per vector); where that stops
// paying, `memchr` jumps to the next window that passes the first
// comparison. Both only skip windows that cannot match, so the matches and
// the steps are those of the plain algorithm, in linear time.
//
//   TwoWaySearcher s(needle, haystack.len());
//   s.next_match(haystack, needle);        // Some({start, end}) or None
//   s.next_match_back(haystack, needle);   // from the other end
//
// `StrSearcher` wraps it with the haystack and the needle; use that.
#pragma once

#include <utility>

#include "vesh/config.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str_/fmt_decl.hpp"
#include "vesh/slice.hpp"

namespace vesh::str_::pattern {

struct VORN_EXPORT TwoWaySearcher {
  // Where the needle splits into u = needle[..crit_pos] and v = the rest.
  usize crit_pos;
  // The split used when searching from the back.
  usize crit_pos_back;
  // The needle's period: exact for periodic needles, else a safe shift.
  usize period;
  // Bit (b mod 64) is set for every byte b of the needle.
  u64 byteset;
  // Start of the next window from the front.
  usize position;
  // End of the next window from the back.
  usize end;
  // Length of the needle prefix known to match at `position`; USIZE_MAX
  // when the needle has a long period and no memory is kept.
  usize memory;
  // Start of the needle suffix known to match at `end`; USIZE_MAX likewise.
  usize memory_back;

  // `needle` must not be empty; `end` is the haystack's length.
  TwoWaySearcher(Slice<const u8> needle, usize end);

  // The next match from the front (non-overlapping with earlier ones) that
  // ends at or before `end`, or None, after which `position` is that limit.
  Option<std::pair<usize, usize>> next_match(Slice<const u8> haystack, Slice<const u8> needle);
  // The next match from the back that starts at or after `position`, or
  // None, after which `end` is `position`.
  Option<std::pair<usize, usize>> next_match_back(Slice<const u8> haystack, Slice<const u8> needle);

  // "TwoWaySearcher { crit_pos: 1, crit_pos_back: 1, period: 2, ... }" with
  // every field.
  fmt::Result debug(fmt::Formatter& f) const;

  bool is_long_period() const { return memory == USIZE_MAX; }
  bool byteset_contains(u8 b) const { return ((byteset >> (b & 63)) & 1) != 0; }

  // The maximal suffix of `arr` in the byte order (`order_greater` reverses
  // it): its start and its period.
  static std::pair<usize, usize> maximal_suffix(Slice<const u8> arr, bool order_greater);
  // The maximal suffix of `arr` read backwards, computed until its period
  // reaches `known_period`: its length from the end.
  static usize reverse_maximal_suffix(Slice<const u8> arr, usize known_period, bool order_greater);
};

}  // namespace vesh::str_::pattern
