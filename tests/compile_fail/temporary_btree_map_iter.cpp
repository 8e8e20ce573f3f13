// expect: (deleted function.*BTreeMap<.*>::iter\(\) (const )?&&|call to deleted member function .iter.)
// The walk reads the map's nodes, which are freed before the loop body.
#include "pilv/collections/btree/map.hpp"

pilv::collections::BTreeMap<int, int> make();
void f() {
  for (auto [k, v] : make().iter()) (void)k;
}
