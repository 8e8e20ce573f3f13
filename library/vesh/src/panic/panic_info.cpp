// Debug of what a panic hook sees.

#include "vesh/panic/panic_info.hpp"

#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/compound_impls.hpp"
#include "vesh/fmt/impls.hpp"

namespace vesh::panic {

namespace {

// The payload's type is unknown here, so only its kind shows.
struct OpaqueAny {
  fmt::Result debug(fmt::Formatter& f) const { return f.write_str("Any { .. }"); }
};

}  // namespace

fmt::Result PanicInfo::debug(fmt::Formatter& f) const {
  return f.debug_struct("PanicInfo")
      .field("payload", OpaqueAny{})
      .field("message", message())
      .field("location", *location_)
      .finish();
}

}  // namespace vesh::panic
