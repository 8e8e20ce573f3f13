// `Hash` of std::tuple: each element in order; the empty tuple feeds
// nothing, as `()` does.
//
// Opt-in, because it brings in <tuple>, which the rest of the library does
// without:
//
//   #include "vesh/hash/std_tuple.hpp"
//   vesh::hash::hash_one(builder, std::tuple(1, vesh::str("a")));
//
// std::pair needs nothing extra (vesh/hash/impls.hpp).
#pragma once

#include <tuple>
#include <type_traits>

#include "vesh/hash/hash.hpp"

namespace vesh::hash {

template <class... T>
  requires(Hashable<T> && ...)
struct Hash<std::tuple<T...>> {
  template <Hasher H>
  static void hash(const std::tuple<T...>& value, H& state) noexcept(
      (noexcept(Hash<T>::hash(std::declval<const T&>(), state)) && ...)) {
    if constexpr (sizeof...(T) != 0)
      std::apply([&state](const T&... element) { (Hash<T>::hash(element, state), ...); }, value);
  }
};

}  // namespace vesh::hash
