// The Debug form of `Duration`.

#include "vesh/time/duration.hpp"

#include "vesh/fmt/formatter.hpp"
#include "vesh/num/flt2dec/formatted.hpp"

namespace vesh::time {

namespace {

using num::flt2dec::Formatted;
using num::flt2dec::Part;

// Writes `integer_part`, then up to nine fraction digits of
// `fractional_part` (whose leading digit has weight `divisor`), then `suffix`.
fmt::Result fmt_decimal(fmt::Formatter& f, u64 integer_part, u32 fractional_part, u32 divisor, str prefix,
                        str suffix) {
  char buf[9] = {'0', '0', '0', '0', '0', '0', '0', '0', '0'};
  Option<usize> precision = f.precision();
  usize end = precision.is_some() && *precision < 9 ? *precision : 9;
  usize pos = 0;
  while (fractional_part > 0 && pos < end) {
    buf[pos] = static_cast<char>('0' + fractional_part / divisor);
    fractional_part %= divisor;
    divisor /= 10;
    ++pos;
  }

  // A carry out of the seconds of Duration::MAX reaches 2^64, so the integer
  // part is kept one bit wider than the seconds.
  u128 integer = integer_part;
  // Digits left over mean the precision cut them: round half up.
  if (fractional_part > 0 && fractional_part >= divisor * 5) {
    bool carry = true;
    usize rev = pos;
    while (carry && rev > 0) {
      --rev;
      if (buf[rev] < '9') {
        ++buf[rev];
        carry = false;
      } else {
        buf[rev] = '0';
      }
    }
    if (carry) ++integer;
  }

  char digits[40];
  usize start = sizeof digits;
  do {
    digits[--start] = static_cast<char>('0' + static_cast<unsigned>(integer % 10));
    integer /= 10;
  } while (integer != 0);
  str integer_text(digits + start, sizeof digits - start);

  // Without a precision only the digits produced are shown, so no trailing
  // zeros appear; a precision above nine pads with zeros.
  usize shown = precision.is_some() ? (*precision < 9 ? *precision : 9) : pos;
  usize width = precision.is_some() ? *precision : pos;
  if (shown == 0) {
    const Part parts[] = {Part::copy(integer_text), Part::copy(suffix)};
    return f.write_formatted_parts(Formatted{prefix, parts});
  }
  const Part parts[] = {Part::copy(integer_text), Part::copy("."), Part::copy(str(buf, shown)),
                        Part::zero(width - shown), Part::copy(suffix)};
  return f.write_formatted_parts(Formatted{prefix, parts});
}

}  // namespace

fmt::Result Duration::debug(fmt::Formatter& f) const {
  str prefix = f.sign_plus() ? "+" : "";
  if (secs_ > 0) return fmt_decimal(f, secs_, nanos_, NANOS_PER_SEC / 10, prefix, "s");
  if (nanos_ >= NANOS_PER_MILLI)
    return fmt_decimal(f, nanos_ / NANOS_PER_MILLI, nanos_ % NANOS_PER_MILLI, NANOS_PER_MILLI / 10, prefix, "ms");
  if (nanos_ >= NANOS_PER_MICRO)
    return fmt_decimal(f, nanos_ / NANOS_PER_MICRO, nanos_ % NANOS_PER_MICRO, NANOS_PER_MICRO / 10, prefix, "µs");
  return fmt_decimal(f, nanos_, 0, 1, prefix, "ns");
}

}  // namespace vesh::time
