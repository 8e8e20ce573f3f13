// expect: format string names an argument index beyond the arguments given
#include "test_common.hpp"

void f(Sink& s) { (void)vesh::fmt::write(s, "{0} {2}"_f, 1, 2); }
