// `HashMap<K, V, S = RandomState>`: the hash map programs use, keyed by
// secret random keys unless told otherwise.
//
//   #include "nusk/collections/hash_map.hpp"
//   nusk::collections::HashMap<pilv::String, int> counts;
//   for (vesh::str word : text.split_whitespace()) counts.entry(pilv::String(word)).or_insert(0) += 1;
//   counts.get("the");     // Some(n)
//
// The table is pilv::collections::HashMap (pilv/collections/hash_map.hpp
// has the whole interface). The default hasher is this layer's: the heap
// layer cannot draw random keys, so the default is bound here, and a map
// whose keys come from outside input cannot be flooded with colliding keys
// prepared in advance. Give another S (such as
// vesh::hash::BuildHasherDefault<...>) for a map whose order must repeat
// from run to run.
#pragma once

#include "nusk/collections/hash/map/default_hasher.hpp"
#include "nusk/collections/hash/map/random_state.hpp"
#include "pilv/collections/hash_map.hpp"

namespace nusk::collections {

template <class K, class V, class S = hash::map::RandomState>
using HashMap = pilv::collections::HashMap<K, V, S>;

using pilv::collections::Borrow;
using pilv::collections::KeyValue;

}  // namespace nusk::collections
