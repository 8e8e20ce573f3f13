// `Feature`: the 49 x86 instruction-set extensions whose support a program
// can ask about, each with its name and its bit in the detected set.
//
//   nusk::arch::x86::to_str(nusk::arch::x86::Feature::Avx2);   // "avx2"
//   for (nusk::arch::x86::Feature f : nusk::arch::x86::features())
//     println("{}: {}"_f, to_str(f), nusk::arch::x86::test(f));
//
// The numeric value of each feature is its bit; `Feature::End` only bounds
// the list and names no feature. The order is fixed: programs and tests may
// rely on the list as it stands.
#pragma once

#include "vesh/config.hpp"
#include "vesh/panic/location.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str.hpp"

namespace nusk::arch::x86 {

enum class Feature : vesh::u8 {
  Aes,
  Pclmulqdq,
  Rdrand,
  Rdseed,
  Tsc,
  Mmx,
  Sse,
  Sse2,
  Sse3,
  Ssse3,
  Sse41,
  Sse42,
  Sse4a,
  Sha,
  Avx,
  Avx2,
  Avx512f,
  Avx512cd,
  Avx512er,
  Avx512pf,
  Avx512bw,
  Avx512dq,
  Avx512vl,
  Avx512ifma,
  Avx512vbmi,
  Avx512vpopcntdq,
  Avx512vbmi2,
  Avx512gfni,
  Avx512vaes,
  Avx512vpclmulqdq,
  Avx512vnni,
  Avx512bitalg,
  Avx512bf16,
  Avx512vp2intersect,
  F16c,
  Fma,
  Bmi1,
  Bmi2,
  Lzcnt,
  Tbm,
  Popcnt,
  Fxsr,
  Xsave,
  Xsaveopt,
  Xsaves,
  Xsavec,
  Cmpxchg16b,
  Adx,
  Rtm,
  End,
};

inline constexpr vesh::usize FEATURE_COUNT = static_cast<vesh::usize>(Feature::End);

// The names, in the order of the features.
inline constexpr const char* FEATURE_NAMES[FEATURE_COUNT] = {
    "aes",        "pclmulqdq",       "rdrand",      "rdseed",     "tsc",        "mmx",
    "sse",        "sse2",            "sse3",        "ssse3",      "sse4.1",     "sse4.2",
    "sse4a",      "sha",             "avx",         "avx2",       "avx512f",    "avx512cd",
    "avx512er",   "avx512pf",        "avx512bw",    "avx512dq",   "avx512vl",   "avx512ifma",
    "avx512vbmi", "avx512vpopcntdq", "avx512vbmi2", "avx512gfni", "avx512vaes", "avx512vpclmulqdq",
    "avx512vnni", "avx512bitalg",    "avx512bf16",  "avx512vp2intersect", "f16c", "fma",
    "bmi1",       "bmi2",            "lzcnt",       "tbm",        "popcnt",     "fxsr",
    "xsave",      "xsaveopt",        "xsaves",      "xsavec",     "cmpxchg16b", "adx",
    "rtm",
};

// The feature's name; `Feature::End` panics with "internal error: entered
// unreachable code".
VORN_EXPORT vesh::str to_str(Feature feature, vesh::panic::Location loc = vesh::panic::Location::caller());

// The feature named `name`, or `Feature::End` for a name not in the list.
constexpr Feature from_name(vesh::str name) {
  for (vesh::usize i = 0; i < FEATURE_COUNT; ++i)
    if (vesh::str(FEATURE_NAMES[i]) == name) return static_cast<Feature>(i);
  return Feature::End;
}

// Every feature, in order: what `features()` walks.
class FeatureRange {
 public:
  class Iterator {
   public:
    constexpr explicit Iterator(vesh::u8 at) : at_(at) {}
    constexpr Feature operator*() const { return static_cast<Feature>(at_); }
    constexpr Iterator& operator++() {
      ++at_;
      return *this;
    }
    friend constexpr bool operator==(Iterator, Iterator) = default;

   private:
    vesh::u8 at_;
  };
  constexpr Iterator begin() const { return Iterator(0); }
  constexpr Iterator end() const { return Iterator(static_cast<vesh::u8>(Feature::End)); }
  constexpr vesh::usize len() const { return FEATURE_COUNT; }
};

// The features from the first to the last, `End` excluded.
constexpr FeatureRange features() { return {}; }

}  // namespace nusk::arch::x86
