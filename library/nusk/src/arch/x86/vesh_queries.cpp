// The freestanding layer's processor questions (vesh/arch/cpu_features.hpp),
// answered by this layer's feature cache.

#include "nusk/arch/x86/cache.hpp"
#include "vesh/arch/cpu_features.hpp"

namespace vesh::arch {

bool has_avx2() { return nusk::arch::x86::test(nusk::arch::x86::Feature::Avx2); }

}  // namespace vesh::arch
