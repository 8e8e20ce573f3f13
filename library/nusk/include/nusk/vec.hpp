// `nusk::Vec<T>`: a growable array on the heap, and the vector module
// `nusk::vec` (`Drain`, `RawParts`).
//
//   nusk::Vec<int> v{1, 2, 3};
//   v.push(4);
//   for (int x : v) ...
//   nusk::Slice<const int> s = v;    // a borrowed view
//
// The type is the heap layer's `pilv::Vec`; pilv/vec.hpp documents it.
#pragma once

#include "nusk/slice.hpp"
#include "pilv/vec.hpp"
#include "pilv/vec/drain.hpp"

namespace nusk::vec {
using pilv::vec::Drain;
using pilv::vec::RawParts;
using pilv::vec::Vec;
}  // namespace nusk::vec

namespace nusk {
using vec::Vec;
}  // namespace nusk
