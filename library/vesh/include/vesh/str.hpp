// `str`: borrowed UTF-8 text, a pointer and a byte length, with its text
// operations.
//
// A `str` never owns its bytes and is always valid UTF-8. String literals
// convert implicitly:
//
//   vesh::str s = "héllo wörld";
//   s.len();                         // 13 (bytes)
//   s.slice(0, 3);                   // "hé"; slicing inside 'é' panics
//   s.get(0, 2);                     // None: 2 is inside 'é'
//   s.find("wö");                    // Some(7)
//   s.rfind('l');                    // Some(11)
//   for (char32_t c : s.chars()) {}  // 'h', 'é', 'l', ...
//   for (vesh::str w : s.split(' ')) {}
//   vesh::str("  x ").trim();        // "x"
//   s < vesh::str("i");              // bytes compare lexicographically
//   vesh::str t = std_string;        // checked as UTF-8; so is a std::string_view
//   std::string_view v = s;          // and back
//
// Parsing: s.parse<T>() and vesh::parse<T>(s) (vesh/str_/from_str.hpp);
// checking bytes: vesh::str_::from_utf8 (vesh/str_/converts.hpp); lossy
// decoding: vesh/str_/lossy.hpp; the searchers: vesh/str_/pattern/;
// `std::hash`, so text keys the standard hashed containers:
// vesh/str_/std_hash.hpp.
//
// The type alone is in vesh/str_/core.hpp, for the few headers that the
// operations themselves depend on.
#pragma once

#include "vesh/str_/core.hpp"
#include "vesh/str_/methods.hpp"
#include "vesh/str_/converts.hpp"
#include "vesh/str_/lossy.hpp"
#include "vesh/str_/std_hash.hpp"
#include "vesh/str_/from_str.hpp"
