// expect: format string needs more arguments than were given
#include "test_common.hpp"

void f(Sink& s) { (void)vesh::fmt::write(s, "{} {}"_f, 1); }
