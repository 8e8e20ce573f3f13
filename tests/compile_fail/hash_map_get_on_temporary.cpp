// expect: deleted
// A value borrowed from a map that dies at the end of the statement would
// dangle, so asking a temporary map does not compile.
#include "pilv/collections/hash_map.hpp"
#include "vesh/hash/sip.hpp"

using Map = pilv::collections::HashMap<int, int, vesh::hash::BuildHasherDefault<vesh::hash::sip::SipHasher13>>;

int main() {
  auto value = Map{{1, 2}}.get(1);
  return value.is_some() ? 0 : 1;
}
