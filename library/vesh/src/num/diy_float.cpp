// The out-of-line members of Fp: the checked shift and Debug.

#include "vesh/num/diy_float.hpp"

#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/panicking.hpp"
#include "vesh/panicking/assert_failed.hpp"

namespace vesh::num::diy_float {

Fp Fp::normalize_to(i16 target, panic::Location loc) const {
  int edelta = e - target;
  if (VORN_UNLIKELY(edelta < 0)) panicking::panic("assertion failed: edelta >= 0", loc);
  // A shift of 64 or more loses every bit of a non-zero f.
  u64 shifted = edelta >= 64 ? 0 : f << edelta;
  u64 back = edelta >= 64 ? 0 : shifted >> edelta;
  panicking::assert_eq(back, f, loc);
  return Fp{shifted, target};
}

fmt::Result Fp::debug(fmt::Formatter& fmt) const {
  return fmt.debug_struct("Fp").field("f", f).field("e", e).finish();
}

}  // namespace vesh::num::diy_float
