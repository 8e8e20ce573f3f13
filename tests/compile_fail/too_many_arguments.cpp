// expect: format argument never used by the format string
#include "test_common.hpp"

void f(Sink& s) { (void)vesh::fmt::write(s, "{}"_f, 1, 2); }
