// The collections module `nusk::collections`: the hash map and set, keyed
// by RandomState (nusk/collections/hash_map.hpp, hash_set.hpp), and
// `TryReserveError`, why a fallible reservation of a growable buffer failed.
//
//   nusk::collections::HashMap<nusk::String, int> counts;
//   counts.entry(nusk::String("a")).or_insert(0) += 1;
//   nusk::Vec<nusk::u8> v;
//   auto r = v.try_reserve(nusk::USIZE_MAX);
//   r.unwrap_err().kind();   // nusk::TryReserveError::Kind::CapacityOverflow
//
// TryReserveError is the heap layer's (pilv/collections/try_reserve_error.hpp).
#pragma once

#include "nusk/collections/hash_map.hpp"
#include "nusk/collections/hash_set.hpp"
#include "pilv/collections/try_reserve_error.hpp"

namespace nusk::collections {
using pilv::collections::TryReserveError;
}  // namespace nusk::collections

namespace nusk {
using collections::TryReserveError;
}  // namespace nusk
