// The feature cache of the process and the feature names.

#include "nusk/arch/x86/cache.hpp"

#include "nusk/arch/x86/detect.hpp"
#include "vesh/panicking.hpp"

namespace nusk::arch::x86 {

constinit Cache CACHE;

void detect_and_initialize() { CACHE.initialize(detect_features()); }

vesh::str to_str(Feature feature, vesh::panic::Location loc) {
  if (VORN_UNLIKELY(feature >= Feature::End)) vesh::panicking::panic("internal error: entered unreachable code", loc);
  return FEATURE_NAMES[static_cast<vesh::usize>(feature)];
}

}  // namespace nusk::arch::x86
