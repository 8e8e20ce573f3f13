// The module `nusk::iter`: range-for over any iterator with
// `Option<T> next()`.
//
//   struct Countdown {
//     int n;
//     nusk::Option<int> next() { return n > 0 ? nusk::Option<int>(n--) : nusk::None; }
//     auto begin() { return nusk::iter::NextCursor<Countdown>(*this); }
//     nusk::iter::End end() { return {}; }
//   };
//   for (int i : Countdown{3}) ...   // 3, 2, 1
#pragma once

#include "vesh/iter/next_cursor.hpp"

namespace nusk::iter {
using vesh::iter::End;
using vesh::iter::NextCursor;
}  // namespace nusk::iter
