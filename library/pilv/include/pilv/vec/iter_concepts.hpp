// What a vector can be collected from, and how much it knows of its length.
//
//   pilv::Vec<int>::from_iter(xs.begin(), xs.end());   // a C++ iterator pair
//   pilv::Vec<int>::from_iter(std_list);                // a C++ range
//   pilv::Vec<char32_t>::from_iter(text.chars());       // a library iterator: Option<T> next()
//
// A source whose length is known before the first element (random-access
// iterator pairs, ranges with `size()`, library iterators with `len()`)
// gets its block in one reservation; any other grows as it goes.
#pragma once

#include <concepts>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "vesh/primitives.hpp"

namespace pilv::vec::detail {

template <class I, class S>
concept IterPair = !std::is_integral_v<I> && requires(I it, S last) {
  *it;
  ++it;
  { it != last } -> std::convertible_to<bool>;
};

template <class I, class S>
concept SizedIterPair = IterPair<I, S> && requires(I first, S last) {
  { last - first } -> std::convertible_to<std::ptrdiff_t>;
};

template <class It>
concept NextIterator = requires(It& it) {
  it.next().is_some();
  *it.next();
};

template <class It>
concept ExactLen = requires(const It& it) {
  { it.len() } -> std::convertible_to<vesh::usize>;
};

template <class It>
concept HasSizeHint = requires(const It& it) {
  { it.size_hint().first } -> std::convertible_to<vesh::usize>;
};

template <class R>
concept Range = requires(R& r) {
  r.begin();
  r.end();
};

template <class R>
concept SizedRange = Range<R> && requires(R& r) {
  { r.size() } -> std::convertible_to<vesh::usize>;
};

}  // namespace pilv::vec::detail
