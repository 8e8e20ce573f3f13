// The process-wide cache of detected features: one atomic load and a bit
// test per question once the first question has run the detection.
//
//   if (nusk::arch::x86::test(nusk::arch::x86::Feature::Avx2)) { ... }
//
// The set lives in two atomic words. Bit 63 of each says the word is
// filled; word 0 holds bits 0 to 62 of the set, word 1 bit 63 of the set in
// its bit 0. Both start at 0. Threads that race on the first question each
// detect and store the same words, so no lock is needed: a reader that sees
// bit 63 set sees the whole word.
#pragma once

#include <atomic>

#include "nusk/arch/x86/feature.hpp"
#include "vesh/config.hpp"
#include "vesh/primitives.hpp"

namespace nusk::arch::x86 {

class Cache {
 public:
  static constexpr vesh::u64 INITIALIZED = vesh::u64{1} << 63;

  constexpr Cache() : words_{0, 0} {}
  Cache(const Cache&) = delete;
  Cache& operator=(const Cache&) = delete;

  // Whether bit `bit` (0 to 63) of the set is on; `fill` detects and
  // stores the words when the one asked is not filled yet.
  template <class Fill>
  VORN_INLINE bool test(vesh::u32 bit, Fill&& fill) {
    vesh::u32 index = bit < 63 ? 0 : 1;
    vesh::u64 word = words_[index].load(std::memory_order_relaxed);
    if (VORN_UNLIKELY((word & INITIALIZED) == 0)) {
      fill();
      word = words_[index].load(std::memory_order_relaxed);
    }
    return (word >> (bit < 63 ? bit : 0)) & 1;
  }

  // Stores both words for the detected `set`.
  void initialize(vesh::u64 set) {
    words_[0].store(set | INITIALIZED, std::memory_order_relaxed);
    words_[1].store((set >> 63) | INITIALIZED, std::memory_order_relaxed);
  }

  vesh::u64 word(vesh::u32 index) const { return words_[index].load(std::memory_order_relaxed); }

 private:
  std::atomic<vesh::u64> words_[2];
};

// This process's cache.
extern VORN_EXPORT constinit Cache CACHE;

// Detects the features of this processor and fills CACHE.
VORN_EXPORT VORN_COLD void detect_and_initialize();

// Whether `feature` is usable here. `Feature::End` reads as absent.
VORN_INLINE bool test(Feature feature) {
  if (VORN_UNLIKELY(feature >= Feature::End)) return false;
  return CACHE.test(static_cast<vesh::u32>(feature), [] { detect_and_initialize(); });
}

}  // namespace nusk::arch::x86
