// expect: (deleted function.*BTreeSet<.*>::range\(.*\) const &&|call to deleted member function .range.)
// The range walks the set's nodes, which are freed before the loop body.
#include "pilv/collections/btree/set.hpp"

pilv::collections::BTreeSet<int> make();
void f() {
  for (int x : make().range(vesh::ops::Included(1), vesh::ops::Unbounded)) (void)x;
}
