// expect: (deleted function.*BTreeMap<.*>::get\(.*\) (const )?&&|call to deleted member function .get.)
// The reference would point into the map, which is gone by the next line.
#include "pilv/collections/btree/map.hpp"

pilv::collections::BTreeMap<int, int> make();
void f() {
  auto v = make().get(1);
  (void)v;
}
