// The processor is asked through the library's feature detection
// (vesh/arch/cpu_features.hpp), which checks that the operating system saves
// the wider registers; the freestanding layer itself runs no `cpuid`.

#include "vesh/arch/simd.hpp"

#include "vesh/arch/cpu_features.hpp"

#include <atomic>

namespace vesh::arch {

namespace {

// 0 until the processor has been asked, then 1 + the level it supports.
// Racing first callers both ask and store the same answer.
constinit std::atomic<u8> DETECTED{0};
constinit std::atomic<u8> LIMIT{static_cast<u8>(SimdLevel::Avx2)};

SimdLevel detect() { return has_avx2() ? SimdLevel::Avx2 : SimdLevel::Sse2; }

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
