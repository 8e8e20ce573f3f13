// expect: a width or precision argument must be an unsigned integer
#include "test_common.hpp"

void f(Sink& s) { (void)vesh::fmt::write(s, "{:.*}"_f, true, "x"); }
