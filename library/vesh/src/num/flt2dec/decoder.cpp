// Debug of the decoded forms.

#include "vesh/num/flt2dec/decoder.hpp"

#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/num.hpp"

namespace vesh::num::flt2dec::decoder {

// Writes decoded floats for debugging. A finite FullDecoded prints as a tuple around its Decoded,
// which prints as a struct; the other kinds print as a bare name.
fmt::Result Decoded::debug(fmt::Formatter& f) const {
  return f.debug_struct("Decoded")
      .field("mant", mant)
      .field("minus", minus)
      .field("plus", plus)
      .field("exp", exp)
      .field("inclusive", inclusive)
      .finish();
}

fmt::Result FullDecoded::debug(fmt::Formatter& f) const {
  switch (kind) {
    case Kind::Nan:
      return f.write_str("Nan");
    case Kind::Infinite:
      return f.write_str("Infinite");
    case Kind::Zero:
      return f.write_str("Zero");
    // Only a finite value reads `decoded`, in the tuple below.
    case Kind::Finite:
      break;
  }
  return f.debug_tuple("Finite").field(decoded).finish();
}

}  // namespace vesh::num::flt2dec::decoder
