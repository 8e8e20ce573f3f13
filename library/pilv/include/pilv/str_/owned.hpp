// Owned strings made from borrowed text: `to_owned`, `clone_into` and
// `repeat`.
//
//   pilv::String s = pilv::str_::to_owned("ab");   // capacity 2
//   pilv::str_::repeat("ab", 3);                   // "ababab", one block of 6 bytes
//   pilv::str_::clone_into("xyz", s);              // s == "xyz", its block reused
//
// `repeat` is the byte form of `pilv::slice::repeat`: it copies by doubling,
// allocates nothing for a count of 0 and panics "capacity overflow" when the
// length × count overflows.
#pragma once

#include "pilv/slice/owned.hpp"
#include "pilv/string.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"
#include "vesh/str.hpp"

namespace pilv::str_ {

inline string::String to_owned(vesh::str s) { return string::String(s); }

inline void clone_into(vesh::str s, string::String& target) {
  Vec<vesh::u8> bytes = std::move(target).into_bytes();
  slice::clone_into(vesh::Slice<const vesh::u8>(s.as_ptr(), s.len()), bytes);
  target = string::String::from_utf8_unchecked(std::move(bytes));
}

inline string::String repeat(vesh::str s, vesh::usize n) {
  return string::String::from_utf8_unchecked(slice::repeat(vesh::Slice<const vesh::u8>(s.as_ptr(), s.len()), n));
}

}  // namespace pilv::str_
