// expect: (deleted function.*Vec<T>::drain\(.*\) &&|call to deleted member function .drain.)
// The Drain moves the tail of a vector that no longer exists.
#include "pilv/vec.hpp"

pilv::Vec<int> make();
void f() {
  for (auto&& x : make().drain(0, 1)) (void)x;
}
