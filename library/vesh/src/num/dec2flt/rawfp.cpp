// Debug of Unpacked.

#include "vesh/num/dec2flt/rawfp.hpp"

#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/num.hpp"

namespace vesh::num::dec2flt::rawfp {

// Writes an Unpacked as a debug struct of two fields, sig first and then k.
fmt::Result Unpacked::debug(fmt::Formatter& f) const {
  return f.debug_struct("Unpacked").field("sig", sig).field("k", k).finish();
}

}  // namespace vesh::num::dec2flt::rawfp
