// `Infallible`: the error type of a conversion that cannot fail, such as
// parsing text into a platform string. No value of it can be made, so a
// `Result<T, Infallible>` always holds a T.
//
//   vesh::Result<nusk::ffi::OsString, vesh::convert::Infallible> r = vesh::parse<nusk::ffi::OsString>("a b");
//   r.unwrap();   // never panics
#pragma once

#include "vesh/fmt/formatter.hpp"
#include "vesh/panicking.hpp"

namespace vesh::convert {

class Infallible {
 public:
  Infallible() = delete;

  // There is never a value to format; reaching these is a defect.
  fmt::Result display(fmt::Formatter&) const { panicking::panic("internal error: entered unreachable code"); }
  fmt::Result debug(fmt::Formatter&) const { panicking::panic("internal error: entered unreachable code"); }
  friend constexpr bool operator==(Infallible, Infallible) { return true; }
};

}  // namespace vesh::convert
