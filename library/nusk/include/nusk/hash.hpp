// The hashing module `nusk::hash`: the `Hash` trait that a type joins to be
// a key of a hash map, the `Hasher` and `BuildHasher` interfaces, and the
// SipHash hashers (`nusk::hash::sip`).
//
//   struct Point {
//     int x, y;
//     friend bool operator==(const Point&, const Point&) = default;
//     template <class H>
//     void hash(H& state) const {
//       nusk::hash::Hash<int>::hash(x, state);
//       nusk::hash::Hash<int>::hash(y, state);
//     }
//   };
//   nusk::collections::HashMap<Point, nusk::String> names;
//
// The names are the freestanding layer's (vesh/hash/hash.hpp,
// vesh/hash/sip.hpp); DefaultHasher and RandomState are in
// nusk::collections::hash::map.
#pragma once

#include "nusk/collections/hash/map/default_hasher.hpp"
#include "nusk/collections/hash/map/random_state.hpp"
#include "vesh/hash/hash.hpp"
#include "vesh/hash/sip.hpp"

namespace nusk::hash {
using vesh::hash::BuildHasher;
using vesh::hash::BuildHasherDefault;
using vesh::hash::Hash;
using vesh::hash::Hashable;
using vesh::hash::hash_one;
using vesh::hash::Hasher;
using vesh::hash::NothrowHasher;
using vesh::hash::write_integer;
using vesh::hash::write_usize;
namespace sip = vesh::hash::sip;
}  // namespace nusk::hash
