// The Debug forms of the SipHash state and hashers.

#include "vesh/hash/sip.hpp"

#include "vesh/fmt/num.hpp"

namespace vesh::hash::sip {

fmt::Result State::debug(fmt::Formatter& f) const {
  return f.debug_struct("State").field("v0", v0).field("v2", v2).field("v1", v1).field("v3", v3).finish();
}

fmt::Result debug_hasher(u64 length, fmt::Formatter& f) {
  return f.debug_struct("Hasher").field("length", length).finish_non_exhaustive();
}

}  // namespace vesh::hash::sip
