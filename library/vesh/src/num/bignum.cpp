// The one panic of the big integers that carries a number in its message,
// and their Debug text.

#include "vesh/num/bignum.hpp"

#include "vesh/fmt/format_args.hpp"
#include "vesh/fmt/format_string.hpp"

namespace vesh::num::bignum::detail {

void digits_overflow(usize n, panic::Location loc) {
  using namespace vesh::fmt::literals;
  panicking::panic_fmt(vesh::fmt::format_args("assertion failed: digits < {}"_f, n), loc);
}

fmt::Result debug_digits(fmt::Formatter& f, const u64* digits, usize n, usize width) {
  using namespace vesh::fmt::literals;
  if (vesh::fmt::write(f, "{:#x}"_f, digits[n - 1]).is_err()) return Err(fmt::Error{});
  for (usize i = n - 1; i > 0; --i)
    if (vesh::fmt::write(f, "_{:01$x}"_f, digits[i - 1], width).is_err()) return Err(fmt::Error{});
  return Ok();
}

}  // namespace vesh::num::bignum::detail
