// The conversions module `nusk::convert`: `Infallible`, the error of a
// conversion that cannot fail (`nusk::parse<nusk::ffi::OsString>(text)`).
//
// The type is the freestanding layer's (vesh/convert/infallible.hpp).
#pragma once

#include "vesh/convert/infallible.hpp"

namespace nusk::convert {
using vesh::convert::Infallible;
}  // namespace nusk::convert
