// The operators module `nusk::ops`: the bounds of a range of keys, as an
// ordered map's `range` takes them.
//
//   using namespace nusk::ops;
//   map.range(Included(3), Excluded(7));   // keys 3 <= k < 7
//   map.range(Unbounded, Included(9));     // keys up to 9
//
// The types are the freestanding layer's (vesh/ops/bound.hpp).
#pragma once

#include "vesh/ops/bound.hpp"

namespace nusk::ops {
using vesh::ops::Bound;
using vesh::ops::BoundKind;
using vesh::ops::Excluded;
using vesh::ops::Included;
using vesh::ops::Unbounded;
using vesh::ops::UnboundedType;
}  // namespace nusk::ops
