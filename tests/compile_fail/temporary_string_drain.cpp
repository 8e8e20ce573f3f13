// expect: (deleted function.*String::drain\(.*\) &&|call to deleted member function .drain.)
// The Drain reads from the string, which is gone by the loop body.
#include "pilv/string.hpp"

pilv::String make();
void f() {
  for (char32_t c : make().drain(0, 1)) (void)c;
}
