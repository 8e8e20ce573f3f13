// `std::hash<vesh::str>`: text as the key of `std::unordered_map` and the
// other hashed containers of the C++ standard library.
//
//   std::unordered_set<vesh::str> seen;
//   seen.insert("word");
//
// The hash is that of `std::string_view` over the same bytes, so a `str`, a
// `pilv::String` and a `std::string` holding the same text hash alike. It is
// transparent: a container declared with `std::equal_to<>` finds a key by
// any of them without making one (`map.find(vesh::str("word"))`).
#pragma once

#include <cstddef>
#include <string_view>

#include "vesh/str_/core.hpp"

namespace std {

template <>
struct hash<vesh::str> {
  using is_transparent = void;
  size_t operator()(vesh::str text) const noexcept {
    return hash<string_view>{}(string_view(text.data(), text.len()));
  }
};

}  // namespace std
