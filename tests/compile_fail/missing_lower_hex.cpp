// expect: format argument does not implement LowerHex
#include "test_common.hpp"

struct OnlyDisplay {
  vesh::fmt::Result display(vesh::fmt::Formatter& f) const { return f.pad("x"); }
};
void f(Sink& s) { (void)vesh::fmt::write(s, "{:x}"_f, OnlyDisplay{}); }
