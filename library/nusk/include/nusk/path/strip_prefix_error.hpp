// `StripPrefixError`: the answer of `Path::strip_prefix` when the path does
// not start with the given base.
//
//   nusk::path::Path("/a/b").strip_prefix("a");   // Err: displays "prefix not found"
//   // Debug "StripPrefixError(())"
#pragma once

#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/impls.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str.hpp"

namespace nusk::path {

class StripPrefixError {
 public:
  static vesh::str description() { return "prefix not found"; }
  vesh::fmt::Result display(vesh::fmt::Formatter& f) const { return f.pad(description()); }
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const {
    return f.debug_tuple("StripPrefixError").field(vesh::Unit{}).finish();
  }
  friend bool operator==(StripPrefixError, StripPrefixError) { return true; }
};

}  // namespace nusk::path
