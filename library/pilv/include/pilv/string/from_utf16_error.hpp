// `FromUtf16Error`: UTF-16 given to `String::from_utf16` held an unpaired
// surrogate.
//
//   const vesh::u16 units[] = {0xD800};
//   auto r = pilv::String::from_utf16(units);
//   // r is Err; Display "invalid utf-16: lone surrogate found",
//   // Debug "FromUtf16Error(())"
//
// It carries nothing: any partial result is freed and the position is not
// kept.
#pragma once

#include "vesh/config.hpp"
#include "vesh/fmt/error.hpp"
#include "vesh/str.hpp"

namespace vesh::fmt {
class Formatter;
}

namespace pilv::string {

class FromUtf16Error {
 public:
  // "invalid utf-16: lone surrogate found", padded.
  VORN_EXPORT vesh::fmt::Result display(vesh::fmt::Formatter& f) const;
  // "FromUtf16Error(())".
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;
  // The short description of the error interface.
  static constexpr vesh::str description() { return "invalid utf-16"; }

  friend constexpr bool operator==(FromUtf16Error, FromUtf16Error) { return true; }
};

}  // namespace pilv::string
