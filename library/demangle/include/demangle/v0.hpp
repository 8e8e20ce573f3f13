// The version-0 mangling: `_R`, a path in a compact grammar of paths,
// generic arguments, types, constants and back-references.
//
//   auto parsed = demangle::v0::demangle("_RNvCs1234_3foo3bar");
//   parsed->demangle;   // shows "foo[3c1c0]::bar", or "foo::bar" with {:#}
//   parsed->rest;       // ""
//
// "R" and "__R" are accepted as prefixes too. Recognition walks the whole
// name once without following back-references; a second path may follow
// (the instantiating library), then any rest. Display walks it again and
// writes as it goes (demangle/v0/printer.hpp has the bounds on nesting and
// back-references).
#pragma once

#include "demangle/v0/parser.hpp"
#include "demangle/v0/printer.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/option.hpp"
#include "vesh/str.hpp"

namespace demangle::v0 {

class VORN_EXPORT Demangle {
 public:
  Demangle() = default;
  explicit Demangle(vesh::str body) : body_(body) {}

  // The text after the prefix, up to the end of the mangled name.
  vesh::str body() const { return body_; }

  // The path as a value path ("foo::<u8>"); the alternate flag leaves out
  // root disambiguators and constant types.
  vesh::fmt::Result display(vesh::fmt::Formatter& f) const;

 private:
  vesh::str body_;
};

struct Parsed {
  Demangle demangle;
  // What followed the mangled name.
  vesh::str rest;
};

// None when `text` is not a version-0 name.
VORN_EXPORT vesh::Option<Parsed> demangle(vesh::str text);

}  // namespace demangle::v0
