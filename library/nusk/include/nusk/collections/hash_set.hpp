// `HashSet<T, S = RandomState>`: the hash set programs use, keyed by secret
// random keys unless told otherwise.
//
//   #include "nusk/collections/hash_set.hpp"
//   nusk::collections::HashSet<vesh::u64> seen;
//   if (!seen.insert(id)) ... a repeat ...
//
// The table is pilv::collections::HashSet (pilv/collections/hash_set.hpp);
// the default hasher is bound here for the reason given in
// nusk/collections/hash_map.hpp.
#pragma once

#include "nusk/collections/hash/map/random_state.hpp"
#include "pilv/collections/hash_set.hpp"

namespace nusk::collections {

template <class T, class S = hash::map::RandomState>
using HashSet = pilv::collections::HashSet<T, S>;

}  // namespace nusk::collections
