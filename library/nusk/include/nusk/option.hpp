// `nusk::Option<T>`: a value that may be absent, with `Some` and `None`.
//
//   nusk::Option<int> a = nusk::Some(3);
//   nusk::Option<int> b = nusk::None;
//   b.unwrap_or(7);   // 7
//
// The type is the freestanding layer's `vesh::Option`, under the names
// programs use; vesh/option.hpp documents it.
#pragma once

#include "vesh/option.hpp"

namespace nusk::option {
using vesh::option::None;
using vesh::option::NoneType;
using vesh::option::Option;
using vesh::option::Some;
}  // namespace nusk::option

namespace nusk {
using option::None;
using option::Option;
using option::Some;
}  // namespace nusk
