// `is_x86_feature_detected`: whether this processor, with this operating
// system, supports an x86 extension, asked by its name.
//
//   #include "nusk/arch/is_x86_feature_detected.hpp"
//   if (nusk::arch::is_x86_feature_detected("avx2")) { ... 32-byte vectors ... }
//   nusk::arch::is_x86_feature_detected("avx3");    // does not compile: no such feature
//   nusk::arch::is_x86_feature_detected(name);      // a name known only at run time: false if unknown
//
// The names are those of nusk/arch/x86/feature.hpp ("aes", "sse4.2",
// "avx512f", ...). A literal name is looked up during compilation, so a
// misspelt one is an error at the call and a known one costs one atomic
// load and a bit test once the process has detected its features (on the
// first question, from any thread). Names given as `str`, a `String` or a
// `const char*` are looked up when called.
#pragma once

#include <concepts>
#include <type_traits>

#include "nusk/arch/x86/cache.hpp"
#include "nusk/arch/x86/feature.hpp"
#include "vesh/config.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str.hpp"

namespace nusk::arch {

namespace detail {

// Called only while a literal name that names no feature is checked during
// compilation: the call of a function that is not constexpr ends the
// compilation there, naming this function.
void not_an_x86_feature_name();

// A feature name written as a literal, looked up during compilation.
class FeatureName {
 public:
  template <vesh::usize N>
  consteval FeatureName(const char (&name)[N]) : feature_(x86::from_name(vesh::str(name, N - 1))) {
    if (feature_ == x86::Feature::End) not_an_x86_feature_name();
  }
  constexpr x86::Feature feature() const { return feature_; }

 private:
  x86::Feature feature_;
};

}  // namespace detail

VORN_INLINE bool is_x86_feature_detected(detail::FeatureName name) { return x86::test(name.feature()); }

// A name known only at run time; false for a name that names no feature.
template <class S>
  requires(std::convertible_to<const S&, vesh::str> && !std::is_array_v<S>)
bool is_x86_feature_detected(const S& name) {
  return x86::test(x86::from_name(vesh::str(name)));
}

}  // namespace nusk::arch
