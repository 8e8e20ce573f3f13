// case get_of_temporary_map: (use of deleted function .*BTreeMap<.*>::get\(.*\) (const )?&&|call to deleted member function 'get')
// case iter_of_temporary_map: (use of deleted function .*BTreeMap<.*>::iter\(\) (const )?&&|call to deleted member function 'iter')
// case range_of_temporary_map: (use of deleted function .*BTreeMap<.*>::range\(.*\) (const )?&&|call to deleted member function 'range')
// case entry_of_temporary_map: (use of deleted function .*BTreeMap<.*>::entry\(.*\) &&|call to deleted member function 'entry')
// case first_of_temporary_set: (use of deleted function .*BTreeSet<.*>::first\(\) const &&|call to deleted member function 'first')
// errors: 1
//
// What refers into an ordered map or set (a value, a walk, an entry) would
// dangle once a temporary map is gone, so those accessors are deleted on
// rvalues.
#include "pilv/collections/btree/map.hpp"
#include "pilv/collections/btree/set.hpp"
#include "vesh/ops/bound.hpp"

pilv::collections::BTreeMap<int, int> make_map();
pilv::collections::BTreeSet<int> make_set();

#ifdef CASE_get_of_temporary_map
void f() { auto value = make_map().get(1); }
#endif
#ifdef CASE_iter_of_temporary_map
void f() {
  for (auto [k, v] : make_map().iter()) (void)k;
}
#endif
#ifdef CASE_range_of_temporary_map
void f() { auto r = make_map().range(vesh::ops::Included(1), vesh::ops::Unbounded); }
#endif
#ifdef CASE_entry_of_temporary_map
void f() { make_map().entry(1).or_insert(2); }
#endif
#ifdef CASE_first_of_temporary_set
void f() { auto first = make_set().first(); }
#endif
