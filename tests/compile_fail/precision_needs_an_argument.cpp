// expect: format string needs more arguments than were given
#include "test_common.hpp"

// `.*` takes the precision from the argument before the value.
void f(Sink& s) { (void)vesh::fmt::write(s, "{:.*}"_f, 3u); }
