// The legacy mangling: an Itanium-like `_ZN` name of length-prefixed
// elements that ends with `E`, its last element a hash.
//
//   auto parsed = demangle::legacy::demangle("_ZN3foo3bar17h05af221e174051e9E.cold");
//   parsed->demangle;   // shows "foo::bar::h05af221e174051e9", or "foo::bar" with {:#}
//   parsed->rest;       // ".cold"
//
// "ZN" and "__ZN" are accepted as prefixes too (the forms some platforms'
// linkers show). Elements are escaped: "$LT$" is "<", "$u20$" a space, ".."
// a path separator; an escape outside the table stops unescaping, and the
// rest of that element is shown as it is.
#pragma once

#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str.hpp"

namespace demangle::legacy {

class VORN_EXPORT Demangle {
 public:
  Demangle() = default;
  Demangle(vesh::str body, vesh::usize element_count) : body_(body), element_count_(element_count) {}

  // The text after the prefix.
  vesh::str body() const { return body_; }
  vesh::usize element_count() const { return element_count_; }

  // The elements joined by "::"; with the alternate flag a final hash
  // element ("h" and hexadecimal digits) is left out.
  vesh::fmt::Result display(vesh::fmt::Formatter& f) const;

 private:
  vesh::str body_;
  vesh::usize element_count_ = 0;
};

struct Parsed {
  Demangle demangle;
  // What followed the closing "E".
  vesh::str rest;
};

// None when `text` is not a legacy name: no prefix, a byte outside ASCII, a
// length that does not fit 64 bits or runs past the end, a missing "E", or
// no element at all.
VORN_EXPORT vesh::Option<Parsed> demangle(vesh::str text);

// Whether `element` is a hash: "h" followed only by hexadecimal digits.
VORN_EXPORT bool is_hash(vesh::str element);

}  // namespace demangle::legacy
