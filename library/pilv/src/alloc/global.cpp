// The allocation-failure path and the Debug of `Global`.

#include "pilv/alloc/global.hpp"

#include "vesh/fmt/formatter.hpp"

namespace pilv::alloc {

void handle_alloc_error(Layout layout) { vorn_oom(layout); }

vesh::fmt::Result Global::debug(vesh::fmt::Formatter& f) const { return f.write_str("Global"); }

}  // namespace pilv::alloc
