// The collections module `nusk::collections`: the hash map and set, keyed
// by RandomState (nusk/collections/hash_map.hpp, hash_set.hpp), the ordered
// map and set (`BTreeMap`, `BTreeSet`; their entries and cursors in
// `btree_map` and `btree_set`), and `TryReserveError`, why a fallible
// reservation of a growable buffer failed.
//
//   nusk::collections::HashMap<nusk::String, int> counts;
//   counts.entry(nusk::String("a")).or_insert(0) += 1;
//   nusk::collections::BTreeMap<int, nusk::str> ordered;
//   ordered.insert(2, "two");
//   for (auto [k, v] : ordered.range(nusk::ops::Included(1), nusk::ops::Unbounded)) { ... }
//   nusk::Vec<nusk::u8> v;
//   auto r = v.try_reserve(nusk::USIZE_MAX);
//   r.unwrap_err().kind();   // nusk::TryReserveError::Kind::CapacityOverflow
//
// TryReserveError and the ordered containers are the heap layer's
// (pilv/collections/).
#pragma once

#include "nusk/collections/hash_map.hpp"
#include "nusk/collections/hash_set.hpp"
#include "nusk/ops.hpp"
#include "pilv/collections/btree/map.hpp"
#include "pilv/collections/btree/set.hpp"
#include "pilv/collections/try_reserve_error.hpp"

namespace nusk::collections {
using pilv::collections::BTreeMap;
using pilv::collections::BTreeSet;
using pilv::collections::TryReserveError;
namespace btree_map = pilv::collections::btree::map;
namespace btree_set = pilv::collections::btree::set;
}  // namespace nusk::collections

namespace nusk {
using collections::TryReserveError;
}  // namespace nusk
