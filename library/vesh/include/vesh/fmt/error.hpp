// `fmt::Error` and `fmt::Result`: the outcome of writing formatted text.
//
// An error means only that the text was not written; it carries nothing.
// The library's own formatting returns one only when passing on a sink's.
#pragma once

namespace vesh::fmt {

// Defined before Result is included: Result's own header needs it complete.
struct Error {
  friend constexpr bool operator==(Error, Error) { return true; }
};

}  // namespace vesh::fmt

#include "vesh/result.hpp"

namespace vesh::fmt {

using Result = result::Result<void, Error>;

}  // namespace vesh::fmt
