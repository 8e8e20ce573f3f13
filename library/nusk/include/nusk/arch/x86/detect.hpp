// Asking the processor which features it has and the operating system which
// register state it saves: the detection behind the feature cache.
//
//   vesh::u64 set = nusk::arch::x86::detect_features();   // bit f set: Feature f is usable
//
// The processor answers through `cpuid`; the register state that the
// operating system saves on a context switch through `xgetbv` (XCR0).
// Extensions that need wider registers (AVX, FMA, AVX2, XSAVE and its
// variants, AVX-512) count only when the operating system saves those
// registers: a processor may have them while the system leaves them
// unusable. "sse4a" and "tbm" count only on AMD and Hygon processors.
// Programs ask through the cache (nusk/arch/x86/cache.hpp), which detects
// once per process; `detect_features_with` runs the same rules on any
// source of answers, as tests do.
#pragma once

#include "vesh/config.hpp"
#include "vesh/primitives.hpp"

namespace nusk::arch::x86 {

struct CpuidResult {
  vesh::u32 eax;
  vesh::u32 ebx;
  vesh::u32 ecx;
  vesh::u32 edx;
};

// Where detection gets its answers: the instructions themselves, or a
// table in a test.
struct CpuidSource {
  CpuidResult (*cpuid)(void* context, vesh::u32 leaf, vesh::u32 sub_leaf);
  vesh::u64 (*xgetbv)(void* context, vesh::u32 register_number);
  void* context;
};

// The processor's own answers.
VORN_EXPORT CpuidSource processor();

// The detected set from `source`: bit f for Feature f.
VORN_EXPORT vesh::u64 detect_features_with(const CpuidSource& source);

// The detected set of this processor and operating system.
VORN_EXPORT vesh::u64 detect_features();

}  // namespace nusk::arch::x86
