// `nusk::Result<T, E>`: a value or an error, with `Ok` and `Err`, and
// `VORN_TRY`.
//
//   nusk::Result<int, Error> parse(nusk::str s);
//   nusk::Result<void, Error> run() {
//     int n = VORN_TRY(parse("42"));   // returns the error when there is one
//     return nusk::Ok();
//   }
//
// The type is the freestanding layer's `vesh::Result`, under the names
// programs use; vesh/result.hpp documents it.
#pragma once

#include "vesh/result.hpp"

namespace nusk::result {
using vesh::result::Err;
using vesh::result::Ok;
using vesh::result::Result;
}  // namespace nusk::result

namespace nusk {
using result::Err;
using result::Ok;
using result::Result;
}  // namespace nusk
