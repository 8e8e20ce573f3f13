// Sorting: the stable `sort`, `sort_by` and `sort_by_key`, and the unstable
// forms of vesh/slice/sort.hpp beside them, on any contiguous range of
// elements (a `vesh::Slice`, a `pilv::Vec`, a C array, a std::vector or
// std::array).
//
//   pilv::Vec<std::pair<int, char>> v{{2, 'a'}, {1, 'b'}, {2, 'c'}};
//   pilv::slice::sort_by_key(v, [](const auto& p) { return p.first; });   // (1,b) (2,a) (2,c)
//   pilv::slice::sort_by(v, [](const auto& a, const auto& b) { return b.first <=> a.first; });
//   pilv::slice::sort_unstable(v);
//   v.sort();                                                             // the same as a member
//
// Equal elements keep their order. The algorithm is a merge sort of natural
// runs (pilv/slice/merge_sort.hpp): one allocation of half the length (none
// for up to 20 elements), O(n log n) in the worst case and O(n) for input
// made of a few runs. A comparison takes two elements and returns a bool
// ("less than", as std::sort takes it) or a three-way result (`a <=> b`).
// A comparison need not be a strict weak order, and may panic or throw:
// the elements end in some order, each present exactly once, nothing
// outside the range is touched, and the scratch block is freed.
#pragma once

#include "pilv/slice/merge_sort.hpp"
#include "vesh/slice/sort.hpp"

namespace pilv::slice {

using vesh::slice::SortableRange;
using vesh::slice::SortElement;

template <SortableRange R>
  requires vesh::slice::sort::Ordered<SortElement<R>>
void sort(R&& range) {
  auto less = vesh::slice::sort::less_than<SortElement<R>>();
  merge_sort(std::ranges::data(range), static_cast<usize>(std::ranges::size(range)), less);
}

template <SortableRange R, class F>
  requires vesh::slice::sort::Comparison<F, SortElement<R>>
void sort_by(R&& range, F&& compare) {
  auto less = vesh::slice::sort::less_by<SortElement<R>>(compare);
  merge_sort(std::ranges::data(range), static_cast<usize>(std::ranges::size(range)), less);
}

template <SortableRange R, class F>
  requires vesh::slice::sort::KeyFunction<F, SortElement<R>>
void sort_by_key(R&& range, F&& key) {
  auto less = vesh::slice::sort::less_by_key<SortElement<R>>(key);
  merge_sort(std::ranges::data(range), static_cast<usize>(std::ranges::size(range)), less);
}

using vesh::slice::sort_unstable;
using vesh::slice::sort_unstable_by;
using vesh::slice::sort_unstable_by_key;

}  // namespace pilv::slice
