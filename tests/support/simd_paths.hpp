// Both vector paths of the byte search, substring search and UTF-8
// validation, for tests that must pass on each of them whatever the machine
// has: a value-parameterised suite runs once per level, under a limit that
// the fixture sets and takes back.
//
//   class MySearch : public test_support::SimdPaths {};
//   TEST_P(MySearch, Agrees) { ... }
//   VORN_TEST_SIMD_PATHS(MySearch);
//
// `rounds(n)` scales the round count of a randomised test: all of it in an
// optimised build, a tenth under sanitizers or without optimisation, where
// the same work runs many times slower.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "vesh/arch/simd.hpp"

namespace vesh::arch {
inline void PrintTo(SimdLevel level, std::ostream* os) { *os << (level == SimdLevel::Sse2 ? "Sse2" : "Avx2"); }
}  // namespace vesh::arch

namespace test_support {

class SimdPaths : public testing::TestWithParam<vesh::arch::SimdLevel> {
 protected:
  void SetUp() override { vesh::arch::limit_simd_level(GetParam()); }
  void TearDown() override { vesh::arch::limit_simd_level(vesh::arch::SimdLevel::Avx2); }
};

inline std::string simd_path_name(const testing::TestParamInfo<vesh::arch::SimdLevel>& info) {
  return info.param == vesh::arch::SimdLevel::Sse2 ? "Sse2" : "Avx2";
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(__OPTIMIZE__)
inline constexpr int ROUND_DIVISOR = 10;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr int ROUND_DIVISOR = 10;
#else
inline constexpr int ROUND_DIVISOR = 1;
#endif
#else
inline constexpr int ROUND_DIVISOR = 1;
#endif
constexpr int rounds(int n) { return n / ROUND_DIVISOR > 0 ? n / ROUND_DIVISOR : 1; }

}  // namespace test_support

#define VORN_TEST_SIMD_PATHS(suite)                                                                           \
  INSTANTIATE_TEST_SUITE_P(Simd, suite,                                                                       \
                           testing::Values(vesh::arch::SimdLevel::Sse2, vesh::arch::SimdLevel::Avx2), \
                           test_support::simd_path_name)
