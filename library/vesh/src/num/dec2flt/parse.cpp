// The decimal grammar of float text.

#include "vesh/num/dec2flt/parse.hpp"

#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/num.hpp"

#include "parse_inline.hpp"

namespace vesh::num::dec2flt::parse {

ParseResult parse_decimal(str s) { return detail::parse_decimal(s); }

fmt::Result Decimal::debug(fmt::Formatter& f) const {
  // The runs are ASCII digits, so they are text as they stand.
  str i(reinterpret_cast<const char*>(integral.as_ptr()), integral.len());
  str fr(reinterpret_cast<const char*>(fractional.as_ptr()), fractional.len());
  return f.debug_struct("Decimal").field("integral", i).field("fractional", fr).field("exp", exp).finish();
}

}  // namespace vesh::num::dec2flt::parse
