// `std::hash` of owned text: `pilv::String`, `pilv::Box<vesh::str>` and
// `pilv::Cow<vesh::str>`, so they key `std::unordered_map`.
//
//   std::unordered_map<pilv::String, int> counts;
//   counts[pilv::String("word")] += 1;
//   std::unordered_map<pilv::String, int, std::hash<pilv::String>, std::equal_to<>> by_text;
//   by_text.find(vesh::str("word"));   // no String made for the lookup
//
// Each hashes as its text does (vesh/str_/std_hash.hpp), so equal text
// hashes alike whatever holds it, a `std::string` included. The hashes are
// transparent: with `std::equal_to<>` a map finds a key by any text.
#pragma once

#include <cstddef>

#include "pilv/borrow/cow.hpp"
#include "pilv/boxed/boxed_str.hpp"
#include "pilv/string.hpp"
#include "vesh/str.hpp"

namespace pilv::string::detail {

template <class Owned>
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(const Owned& text) const noexcept { return std::hash<vesh::str>{}(text.as_str()); }
  std::size_t operator()(vesh::str text) const noexcept { return std::hash<vesh::str>{}(text); }
};

}  // namespace pilv::string::detail

namespace std {

template <>
struct hash<pilv::string::String> : pilv::string::detail::TextHash<pilv::string::String> {};
template <>
struct hash<pilv::boxed::Box<vesh::str>> : pilv::string::detail::TextHash<pilv::boxed::Box<vesh::str>> {};
template <>
struct hash<pilv::borrow::Cow<vesh::str>> : pilv::string::detail::TextHash<pilv::borrow::Cow<vesh::str>> {};

}  // namespace std
