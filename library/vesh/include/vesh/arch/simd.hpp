// Which vector instructions the library's byte search, substring search and
// UTF-8 validation use on this processor.
//
//   if (vesh::arch::simd_level() == vesh::arch::SimdLevel::Avx2) { ... 32-byte vectors ... }
//
// SSE2 (16-byte vectors) is part of every x86-64 processor; AVX2 (32-byte
// vectors) is taken when the processor has it and the operating system saves
// its registers. The processor is asked once per process. Every path gives
// the same results; `limit_simd_level` caps the level from then on, so tests
// can run the narrower path on any machine.
//
//   vesh::arch::limit_simd_level(vesh::arch::SimdLevel::Sse2);   // SSE2 from now on
//   vesh::arch::limit_simd_level(vesh::arch::SimdLevel::Avx2);   // back to the best there is
#pragma once

#include "vesh/config.hpp"
#include "vesh/primitives.hpp"

namespace vesh::arch {

enum class SimdLevel : u8 { Sse2, Avx2 };

// The widest level that the processor supports, within the current limit.
VORN_EXPORT SimdLevel simd_level();

// Caps what `simd_level` answers from now on (all threads).
VORN_EXPORT void limit_simd_level(SimdLevel max);

}  // namespace vesh::arch
