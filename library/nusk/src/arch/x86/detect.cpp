// Feature detection from `cpuid` and XCR0. This is the only place in the
// library that runs either instruction.

#include "nusk/arch/x86/detect.hpp"

#include <cpuid.h>

#include <cstring>

#include "nusk/arch/x86/feature.hpp"

namespace nusk::arch::x86 {

using vesh::u32;
using vesh::u64;

namespace {

// The unnamed first parameter is the context pointer that every CpuidSource function receives;
// reading the real processor needs no state.
CpuidResult run_cpuid(void*, u32 leaf, u32 sub_leaf) {
  CpuidResult r;
  __cpuid_count(leaf, sub_leaf, r.eax, r.ebx, r.ecx, r.edx);
  return r;
}

// Only called once the processor reports both XSAVE and OSXSAVE: before the
// system enables it, the instruction faults.
u64 run_xgetbv(void*, u32 register_number) {
  // The instruction splits its 64-bit result over EDX (high half) and EAX (low half), so widening
  // EDX before the shift keeps its bits.
  u32 eax, edx;
  asm volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(register_number));
  return (u64{edx} << 32) | eax;
}

constexpr bool bit(u32 word, int n) { return (word >> n) & 1; }

// A feature's enumerator value is its bit position, so values must stay below 64. A false `on`
// leaves the mask as it is and never clears a bit.
struct Set {
  u64 bits = 0;
  void set(Feature f, bool on) {
    if (on) bits |= u64{1} << static_cast<int>(f);
  }
};

// XCR0: the state components the system saves.
constexpr u64 XCR0_SSE = 1 << 1;
constexpr u64 XCR0_AVX = 1 << 2;
constexpr u64 XCR0_OPMASK = 1 << 5;
// The upper halves of ZMM0 to ZMM15.
constexpr u64 XCR0_ZMM_HI256 = 1 << 6;
// The whole of ZMM16 to ZMM31.
constexpr u64 XCR0_HI16_ZMM = 1 << 7;

}  // namespace

CpuidSource processor() { return {&run_cpuid, &run_xgetbv, nullptr}; }

u64 detect_features() { return detect_features_with(processor()); }

// Decodes whatever `source` answers, so the same rules apply to the real processor and to any
// other source of register values. Each leaf is asked only after its existence is established.
u64 detect_features_with(const CpuidSource& source) {
  auto cpuid = [&source](u32 leaf, u32 sub_leaf) { return source.cpuid(source.context, leaf, sub_leaf); };

  CpuidResult leaf0 = cpuid(0, 0);
  u32 max_basic = leaf0.eax;
  // With 0 as the highest basic leaf, leaf 1 cannot be asked, so no feature is reported.
  if (max_basic == 0) return 0;
  // The vendor string is EBX, EDX, ECX in that order.
  char vendor[12];
  // Each register holds four characters, such as "Auth", "enti" and "cAMD". There is no
  // terminator, hence the comparisons over exactly 12 bytes.
  std::memcpy(vendor, &leaf0.ebx, 4);
  std::memcpy(vendor + 4, &leaf0.edx, 4);
  std::memcpy(vendor + 8, &leaf0.ecx, 4);
  bool amd_or_hygon = std::memcmp(vendor, "AuthenticAMD", 12) == 0 || std::memcmp(vendor, "HygonGenuine", 12) == 0;

  CpuidResult leaf1 = cpuid(1, 0);
  u32 ecx1 = leaf1.ecx, edx1 = leaf1.edx;

  // These stay zero when the leaf or sub-leaf is absent, which makes every bit test on them read
  // as "off" without a further check.
  u32 ebx7 = 0, ecx7 = 0, edx7 = 0, eax7_1 = 0;
  if (max_basic >= 7) {
    CpuidResult leaf7 = cpuid(7, 0);
    ebx7 = leaf7.ebx;
    ecx7 = leaf7.ecx;
    edx7 = leaf7.edx;
    // EAX of sub-leaf 0 is the highest sub-leaf.
    if (leaf7.eax >= 1) eax7_1 = cpuid(7, 1).eax;
  }

  // Leaf 0x80000001 exists only when the highest extended leaf reaches it;
  // asking beyond the highest leaf returns another leaf's bits.
  u32 ext_ecx = 0;
  if (cpuid(0x80000000, 0).eax >= 0x80000001) ext_ecx = cpuid(0x80000001, 0).ecx;

  Set s;
  s.set(Feature::Aes, bit(ecx1, 25));
  s.set(Feature::Pclmulqdq, bit(ecx1, 1));
  s.set(Feature::Rdrand, bit(ecx1, 30));
  s.set(Feature::Tsc, bit(edx1, 4));
  s.set(Feature::Mmx, bit(edx1, 23));
  s.set(Feature::Sse, bit(edx1, 25));
  s.set(Feature::Sse2, bit(edx1, 26));
  s.set(Feature::Sse3, bit(ecx1, 0));
  s.set(Feature::Ssse3, bit(ecx1, 9));
  s.set(Feature::Sse41, bit(ecx1, 19));
  s.set(Feature::Sse42, bit(ecx1, 20));
  s.set(Feature::F16c, bit(ecx1, 29));
  s.set(Feature::Popcnt, bit(ecx1, 23));
  s.set(Feature::Fxsr, bit(edx1, 24));
  s.set(Feature::Cmpxchg16b, bit(ecx1, 13));
  // Zero when leaf 7 does not exist.
  s.set(Feature::Rdseed, bit(ebx7, 18));
  s.set(Feature::Sha, bit(ebx7, 29));
  s.set(Feature::Bmi1, bit(ebx7, 3));
  s.set(Feature::Bmi2, bit(ebx7, 8));
  s.set(Feature::Adx, bit(ebx7, 19));
  s.set(Feature::Rtm, bit(ebx7, 11));

  bool xsave = bit(ecx1, 26), osxsave = bit(ecx1, 27);
  // The processor having AVX is not enough: the system must also save the wider registers on a
  // context switch. Without both bits, nothing inside this block is reported, whatever the feature
  // bits say.
  if (xsave && osxsave) {
    u64 xcr0 = source.xgetbv(source.context, 0);
    // Both states are required. The mask is 2 | 4 = 6: an XCR0 of 7 passes, while 3 leaves only 2
    // and keeps AVX, FMA and AVX2 off.
    if ((xcr0 & (XCR0_SSE | XCR0_AVX)) == (XCR0_SSE | XCR0_AVX)) {
      s.set(Feature::Xsave, true);
      if (max_basic >= 0xD) {
        u32 eax_d = cpuid(0xD, 1).eax;
        s.set(Feature::Xsaveopt, bit(eax_d, 0));
        s.set(Feature::Xsavec, bit(eax_d, 1));
        s.set(Feature::Xsaves, bit(eax_d, 3));
      }
      s.set(Feature::Avx, bit(ecx1, 28));
      s.set(Feature::Fma, bit(ecx1, 12));
      s.set(Feature::Avx2, bit(ebx7, 5));
      constexpr u64 AVX512_STATE = XCR0_OPMASK | XCR0_ZMM_HI256 | XCR0_HI16_ZMM;
      // The mask is 0x20 | 0x40 | 0x80 = 0xE0, and all three must be on. An XCR0 of 0xE7 allows
      // AVX-512; 0x07 still allows AVX2 but none of these.
      if ((xcr0 & AVX512_STATE) == AVX512_STATE) {
        s.set(Feature::Avx512f, bit(ebx7, 16));
        s.set(Feature::Avx512cd, bit(ebx7, 28));
        s.set(Feature::Avx512er, bit(ebx7, 27));
        s.set(Feature::Avx512pf, bit(ebx7, 26));
        s.set(Feature::Avx512bw, bit(ebx7, 30));
        s.set(Feature::Avx512dq, bit(ebx7, 17));
        s.set(Feature::Avx512vl, bit(ebx7, 31));
        s.set(Feature::Avx512ifma, bit(ebx7, 21));
        s.set(Feature::Avx512vbmi, bit(ecx7, 1));
        s.set(Feature::Avx512vpopcntdq, bit(ecx7, 14));
        s.set(Feature::Avx512vbmi2, bit(ecx7, 6));
        s.set(Feature::Avx512gfni, bit(ecx7, 8));
        s.set(Feature::Avx512vaes, bit(ecx7, 9));
        s.set(Feature::Avx512vpclmulqdq, bit(ecx7, 10));
        s.set(Feature::Avx512vnni, bit(ecx7, 11));
        s.set(Feature::Avx512bitalg, bit(ecx7, 12));
        s.set(Feature::Avx512bf16, bit(eax7_1, 5));
        s.set(Feature::Avx512vp2intersect, bit(edx7, 8));
      }
    }
  }

  s.set(Feature::Lzcnt, bit(ext_ecx, 5));
  // These two bits are read only for the two vendors matched above; for others they are ignored
  // even when set.
  if (amd_or_hygon) {
    s.set(Feature::Sse4a, bit(ext_ecx, 6));
    s.set(Feature::Tbm, bit(ext_ecx, 21));
  }
  return s.bits;
}

}  // namespace nusk::arch::x86
