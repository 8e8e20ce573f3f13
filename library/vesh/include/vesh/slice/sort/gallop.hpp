// Exponential search over a prefix property, for the sorts' merges and
// insertion steps that may cross a long stretch already in order.
//
//   int v[] = {1, 2, 4, 8, 9};
//   usize below_5 = vesh::slice::sort::gallop(5, [&](usize i) { return v[i] < 5; });   // 3
//
// It costs about 2 log2(k) calls of `pred` for an answer k, where a scan
// costs k, so it pays where the answer is often long.
#pragma once

#include "vesh/primitives.hpp"

namespace vesh::slice::sort {

// How many elements from the start satisfy `pred`, which holds for a
// prefix: exponential steps, then a binary search in the last step. Stays
// within [0, n] whatever `pred` answers.
template <class Pred>
usize gallop(usize n, Pred pred) {
  if (n == 0 || !pred(usize{0})) return 0;
  usize lo = 0, hi = 1;
  while (hi < n && pred(hi)) {
    lo = hi;
    hi = hi * 2 + 1;
  }
  if (hi > n) hi = n;
  for (++lo; lo < hi;) {
    usize m = lo + (hi - lo) / 2;
    if (pred(m)) {
      lo = m + 1;
    } else {
      hi = m;
    }
  }
  return lo;
}

}  // namespace vesh::slice::sort
