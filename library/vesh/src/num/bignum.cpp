// The one panic of the big integers that carries a number in its message.

#include "vesh/num/bignum.hpp"

namespace vesh::num::bignum::detail {

void digits_overflow(usize n, panic::Location loc) {
  using namespace vesh::fmt::literals;
  panicking::panic_fmt(vesh::fmt::format_args("assertion failed: digits < {}"_f, n), loc);
}

}  // namespace vesh::num::bignum::detail
