// expect: deleted (function|constructor of) [^ ]*builders::DebugMap
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/num.hpp"

struct Pairs {
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const {
    auto map = f.debug_map();
    map.key(1);
    auto copy = map;  // would close the map a second time, after a key
    (void)map.value(2).finish();
    return copy.value(3).finish();
  }
};
