// The shared panic of buffer growth.

#include "pilv/raw_vec.hpp"

namespace pilv::raw_vec {

void capacity_overflow() { vesh::panicking::panic("capacity overflow"); }

}  // namespace pilv::raw_vec
