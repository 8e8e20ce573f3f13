// Sorting without allocation: `sort_unstable`, `sort_unstable_by` and
// `sort_unstable_by_key` on any contiguous range of elements (a
// `vesh::Slice`, a `pilv::Vec`, a C array, a std::vector or std::array).
//
//   int v[] = {3, 1, 2};
//   vesh::slice::sort_unstable(v);                                          // 1 2 3
//   vesh::slice::sort_unstable_by(v, [](int a, int b) { return b < a; });   // 3 2 1: a "less than" predicate
//   vesh::slice::sort_unstable_by(v, [](int a, int b) { return a <=> b; }); // 1 2 3: a three-way comparison
//   vesh::slice::sort_unstable_by_key(v, [](int a) { return -a; });         // 3 2 1
//
// Equal elements may end in any order. The algorithm is a pattern-defeating
// quicksort (vesh/slice/sort/quicksort.hpp): O(n log n) in the worst case,
// O(n) for sorted, descending and mostly equal input. The stable forms
// allocate and live in pilv/slice/sort.hpp; `Vec` and `Slice` have the same
// operations as members.
//
// A comparison need not be a strict weak order, and may panic or throw:
// the elements end in some order, each present exactly once, and nothing
// outside the range is touched.
#pragma once

// <span> brings the range concepts without the weight of <ranges>.
#include <span>
#include <type_traits>

#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"
#include "vesh/slice/sort/compare.hpp"
#include "vesh/slice/sort/quicksort.hpp"

namespace vesh::slice {

// A range whose elements lie next to each other and may be reordered.
template <class R>
concept SortableRange = std::ranges::contiguous_range<R> && std::ranges::sized_range<R> &&
                        !std::is_const_v<std::remove_reference_t<std::ranges::range_reference_t<R>>>;

template <SortableRange R>
using SortElement = std::remove_reference_t<std::ranges::range_reference_t<R>>;

template <SortableRange R>
  requires sort::Ordered<SortElement<R>>
void sort_unstable(R&& range) {
  auto less = sort::less_than<SortElement<R>>();
  sort::quicksort(std::ranges::data(range), static_cast<usize>(std::ranges::size(range)), less);
}

template <SortableRange R, class F>
  requires sort::Comparison<F, SortElement<R>>
void sort_unstable_by(R&& range, F&& compare) {
  auto less = sort::less_by<SortElement<R>>(compare);
  sort::quicksort(std::ranges::data(range), static_cast<usize>(std::ranges::size(range)), less);
}

template <SortableRange R, class F>
  requires sort::KeyFunction<F, SortElement<R>>
void sort_unstable_by_key(R&& range, F&& key) {
  auto less = sort::less_by_key<SortElement<R>>(key);
  sort::quicksort(std::ranges::data(range), static_cast<usize>(std::ranges::size(range)), less);
}

}  // namespace vesh::slice
