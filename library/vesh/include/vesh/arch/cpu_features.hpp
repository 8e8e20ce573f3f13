// What the freestanding layer may ask about the processor, for choosing
// between vector code paths at run time.
//
//   if (vesh::arch::has_avx2()) { ... 32-byte vectors ... } else { ... SSE2 ... }
//
// The answers come from the operating-system layer's feature detection
// (nusk/arch/x86/cache.hpp, which also checks that the system saves the
// wider registers), linked into the same shared object; this layer itself
// runs neither `cpuid` nor `xgetbv`. Each answer is one atomic load once the
// process has detected its features. Without the operating-system layer
// (a freestanding build of this layer alone) every answer is false, so the
// baseline path is taken.
#pragma once

#include "vesh/config.hpp"

namespace vesh::arch {

// AVX2 with the registers saved by the operating system.
VORN_EXPORT bool has_avx2();

}  // namespace vesh::arch
