// expect: format argument does not implement Display
#include "test_common.hpp"

struct NoDisplay {};
void f(Sink& s) { (void)vesh::fmt::write(s, "{}"_f, NoDisplay{}); }
