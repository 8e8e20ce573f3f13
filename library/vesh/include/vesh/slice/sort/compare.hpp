// Turning the comparison of `sort_by` and the key of `sort_by_key` into the
// "less than" predicate the sorts run on.
//
//   auto less = vesh::slice::sort::less_by<int>(compare);   // compare(a, b) < 0, or compare(a, b) if bool
//   auto by_key = vesh::slice::sort::less_by_key<int>(key); // key(a) < key(b)
//
// A comparison returns either a bool, read as "a is less than b" (as
// std::sort takes it), or a three-way result such as std::strong_ordering
// or an int, read as less when it is below zero (as `a <=> b` gives it).
#pragma once

#include <concepts>
#include <type_traits>
#include <utility>

namespace vesh::slice::sort {

template <class F, class T>
concept Comparison = requires(F& f, const T& a, const T& b) { f(a, b); } &&
                     (std::same_as<std::remove_cvref_t<std::invoke_result_t<F&, const T&, const T&>>, bool> ||
                      requires(F& f, const T& a, const T& b) {
                        { f(a, b) < 0 } -> std::convertible_to<bool>;
                      });

template <class F, class T>
concept KeyFunction = requires(F& f, const T& a) {
  { f(a) < f(a) } -> std::convertible_to<bool>;
};

template <class T>
concept Ordered = requires(const T& a) {
  { a < a } -> std::convertible_to<bool>;
};

template <class T>
constexpr auto less_than() {
  return [](const T& a, const T& b) -> bool { return a < b; };
}

template <class T, class F>
constexpr auto less_by(F& compare) {
  return [&compare](const T& a, const T& b) -> bool {
    if constexpr (std::same_as<std::remove_cvref_t<std::invoke_result_t<F&, const T&, const T&>>, bool>) {
      return compare(a, b);
    } else {
      return compare(a, b) < 0;
    }
  };
}

template <class T, class F>
constexpr auto less_by_key(F& key) {
  return [&key](const T& a, const T& b) -> bool { return key(a) < key(b); };
}

}  // namespace vesh::slice::sort
