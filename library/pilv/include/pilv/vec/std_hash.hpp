// `std::hash` of `pilv::Vec<T>` and `pilv::Box<T[]>` for every T that
// `std::hash` knows, so vectors key `std::unordered_map`.
//
//   std::unordered_set<pilv::Vec<int>> seen;
//   seen.insert(pilv::Vec<int>{1, 2, 3});
//
// Equal vectors hash alike, and a boxed slice hashes as the vector of the
// same elements. Integers (and enumerations, whose equal values have equal
// bytes) are hashed as one run of bytes; other elements by their own hash,
// combined in order.
#pragma once

#include <concepts>
#include <cstddef>
#include <string_view>
#include <type_traits>

#include "pilv/boxed/boxed_slice.hpp"
#include "pilv/vec.hpp"

namespace pilv::vec::detail {

template <class T>
concept StdHashable = requires(const T& value) {
  { std::hash<T>{}(value) } -> std::convertible_to<std::size_t>;
};

template <class T>
std::size_t hash_elements(const T* elements, usize len) {
  if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(elements), len * sizeof(T)));
  } else {
    // The length first, so that leading empty elements still count.
    std::size_t h = std::hash<usize>{}(len);
    for (usize i = 0; i < len; ++i) {
      // The combining step of boost::hash_combine: spreads each element's
      // bits over the whole word before the next one comes in.
      h ^= std::hash<T>{}(elements[i]) + 0x9e3779b97f4a7c15u + (h << 6) + (h >> 2);
    }
    return h;
  }
}

}  // namespace pilv::vec::detail

namespace std {

template <class T>
  requires pilv::vec::detail::StdHashable<T>
struct hash<pilv::vec::Vec<T>> {
  size_t operator()(const pilv::vec::Vec<T>& v) const { return pilv::vec::detail::hash_elements(v.as_ptr(), v.len()); }
};
template <class T>
  requires pilv::vec::detail::StdHashable<T>
struct hash<pilv::boxed::Box<T[]>> {
  size_t operator()(const pilv::boxed::Box<T[]>& b) const {
    return pilv::vec::detail::hash_elements(static_cast<const T*>(b.as_ptr()), b.len());
  }
};

}  // namespace std
