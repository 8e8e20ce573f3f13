// Debug of the system allocator handle.

#include "nusk/alloc/system.hpp"

#include "vesh/fmt/formatter.hpp"

namespace nusk::alloc {

vesh::fmt::Result System::debug(vesh::fmt::Formatter& f) const { return f.write_str("System"); }

}  // namespace nusk::alloc
