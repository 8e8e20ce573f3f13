// expect: (deleted function.*Drain<T>::as_slice\(\) const &&|call to deleted member function .as_slice.)
// A Drain drops what it did not hand out when it goes.
#include "pilv/vec.hpp"

vesh::Slice<const int> rest(pilv::Vec<int>& v) { return v.drain(0, 2).as_slice(); }
