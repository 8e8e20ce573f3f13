// How many random cases a randomized test runs. The sanitizer Debug build
// runs about a hundred times slower than the optimised one, so it gets a
// hundredth of the count, or less where a case is heavier there:
//
//   for (int i = 0; i < test_support::random_cases(10'000'000); ++i) ...
//   for (int i = 0; i < test_support::random_cases(10'000'000, 1000); ++i) ...
//
// NUSK_RANDOM_CASES=<n> in the environment overrides the count.
#pragma once

#include <cstdlib>

namespace test_support {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool SANITIZED = true;
#else
inline constexpr bool SANITIZED = false;
#endif
#else
inline constexpr bool SANITIZED = false;
#endif

inline long random_cases(long optimised, long debug_divisor = 100) {
  if (const char* n = std::getenv("NUSK_RANDOM_CASES")) return std::atol(n);
#ifdef NDEBUG
  bool debug = false;
#else
  bool debug = true;
#endif
  return SANITIZED || debug ? optimised / debug_divisor : optimised;
}

}  // namespace test_support
