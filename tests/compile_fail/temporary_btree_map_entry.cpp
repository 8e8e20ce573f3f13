// expect: (deleted function.*BTreeMap<.*>::entry\(.*\) &&|call to deleted member function .entry.)
// The entry refers to the map, which is gone before the entry is used.
#include "pilv/collections/btree/map.hpp"

pilv::collections::BTreeMap<int, int> make();
void f() {
  auto e = make().entry(1);
  (void)e;
}
