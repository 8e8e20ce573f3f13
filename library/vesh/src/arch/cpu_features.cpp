// The answers without the operating-system layer: weak, so that its
// detection (library/nusk/src/arch/x86/vesh_queries.cpp) replaces them when
// both are linked, as they are in the shared object.

#include "vesh/arch/cpu_features.hpp"

namespace vesh::arch {

[[gnu::weak]] bool has_avx2() { return false; }

}  // namespace vesh::arch
