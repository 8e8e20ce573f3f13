// The vector prefilter of substring search (internal to the library).
//
//   BytePair pair{3, 0, 'k', 'T'};   // needle[3] == 'k', needle[0] == 'T'
//   first_pair(level, hay, from, last, pair);   // first p in [from, last] with
//                                               // hay[p + 3] == 'k' && hay[p] == 'T'
//
// A window of the haystack can only match the needle where it holds two
// chosen needle bytes at their offsets; the scan tests 16 or 32 window
// starts at once for both and hands back the first (or last) start that
// passes. It reads only bytes of windows that start in the given range, so
// the caller guarantees that the range's windows lie inside the haystack.
#pragma once

#include "vesh/arch/simd.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"

namespace vesh::str_::pattern::detail {

// Two needle bytes and their offsets in the needle. With equal offsets the
// scan is a byte search.
struct BytePair {
  usize offset1;
  usize offset2;
  u8 byte1;
  u8 byte2;
};

// The first window start p with from <= p <= last that holds both bytes.
Option<usize> first_pair(arch::SimdLevel level, const u8* hay, usize from, usize last, const BytePair& pair);

// The last window start p with first <= p <= last that holds both bytes;
// windows up to `max_start` may be read.
Option<usize> last_pair(arch::SimdLevel level, const u8* hay, usize first, usize last, usize max_start,
                        const BytePair& pair);

}  // namespace vesh::str_::pattern::detail
