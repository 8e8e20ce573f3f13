// The collections module `nusk::collections`: `TryReserveError`, why a
// fallible reservation of a growable buffer failed.
//
//   nusk::Vec<nusk::u8> v;
//   auto r = v.try_reserve(nusk::USIZE_MAX);
//   r.unwrap_err().kind();   // nusk::TryReserveError::Kind::CapacityOverflow
//
// The type is the heap layer's (pilv/collections/try_reserve_error.hpp).
#pragma once

#include "pilv/collections/try_reserve_error.hpp"

namespace nusk::collections {
using pilv::collections::TryReserveError;
}  // namespace nusk::collections

namespace nusk {
using collections::TryReserveError;
}  // namespace nusk
