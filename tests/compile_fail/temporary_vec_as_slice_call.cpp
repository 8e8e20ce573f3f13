// expect: (deleted function.*Vec<T>::as_slice\(\) const &&|call to deleted member function .as_slice.)
#include "pilv/vec.hpp"

pilv::Vec<int> make();
void f() {
  auto view = make().as_slice();
  (void)view;
}
