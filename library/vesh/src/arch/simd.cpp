// The processor is asked through the compiler's CPU query, which reads
// `cpuid` and the operating system's register-state word without any system
// call, so the freestanding layer can use it.

#include "vesh/arch/simd.hpp"

#include <atomic>

namespace vesh::arch {

namespace {

// 0 until the processor has been asked, then 1 + the level it supports.
// Racing first callers both ask and store the same answer.
constinit std::atomic<u8> DETECTED{0};
constinit std::atomic<u8> LIMIT{static_cast<u8>(SimdLevel::Avx2)};

SimdLevel detect() {
  // The query's tables are filled by a constructor of the runtime support
  // library; a call from another object's constructor may come first.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? SimdLevel::Avx2 : SimdLevel::Sse2;
}

}  // namespace

SimdLevel simd_level() {
  u8 detected = DETECTED.load(std::memory_order_relaxed);
  if (VORN_UNLIKELY(detected == 0)) {
    detected = static_cast<u8>(1 + static_cast<u8>(detect()));
    DETECTED.store(detected, std::memory_order_relaxed);
  }
  u8 level = static_cast<u8>(detected - 1);
  u8 limit = LIMIT.load(std::memory_order_relaxed);
  return static_cast<SimdLevel>(level < limit ? level : limit);
}

void limit_simd_level(SimdLevel max) { LIMIT.store(static_cast<u8>(max), std::memory_order_relaxed); }

}  // namespace vesh::arch
