// The formatter's entry points for f32 and f64: pick the arrangement and
// the sign mode from the placeholder's options, then pad.

#include "vesh/fmt/float_.hpp"

#include "vesh/num/flt2dec.hpp"
#include "vesh/num/flt2dec/strategy/grisu.hpp"

namespace vesh::fmt::float_ {

namespace {

namespace flt2dec = vesh::num::flt2dec;
using flt2dec::Part;
using flt2dec::Sign;
namespace grisu = flt2dec::strategy::grisu;

// Enough digits for every f32 and f64 at any precision.
constexpr usize EXACT_BUF = 1024;

// Without a width nothing is padded: short text is rendered here and goes
// to the sink in one piece, the same bytes pad_formatted_parts would write
// part by part.
VORN_INLINE Result emit(Formatter& f, const flt2dec::Formatted& formatted) {
  if (f.width().is_none()) {
    u8 text[64];
    Option<usize> n = formatted.write(Slice<u8>(text, sizeof text));
    if (n.is_some()) return f.write_str(str(reinterpret_cast<const char*>(text), *n));
  }
  return f.pad_formatted_parts(formatted);
}

template <class T>
Result decimal_exact(Formatter& f, T v, Sign sign, usize precision) {
  u8 buf[EXACT_BUF];
  Part parts[4];
  return emit(f, flt2dec::to_exact_fixed_str(grisu::format_exact, v, sign, precision, buf, parts));
}

template <class T>
Result decimal_shortest(Formatter& f, T v, Sign sign, usize min_precision) {
  u8 buf[flt2dec::MAX_SIG_DIGITS];
  Part parts[4];
  return emit(f, flt2dec::to_shortest_str(grisu::format_shortest, v, sign, min_precision, buf, parts));
}

template <class T>
Result exponential_exact(Formatter& f, T v, Sign sign, usize ndigits, bool upper) {
  u8 buf[EXACT_BUF];
  Part parts[6];
  return emit(f, flt2dec::to_exact_exp_str(grisu::format_exact, v, sign, ndigits, upper, buf, parts));
}

template <class T>
Result exponential_shortest(Formatter& f, T v, Sign sign, bool upper) {
  u8 buf[flt2dec::MAX_SIG_DIGITS];
  Part parts[6];
  return emit(f, flt2dec::to_shortest_exp_str(grisu::format_shortest, v, sign, {0, 0}, upper, buf, parts));
}

template <class T>
Result display_of(T v, Formatter& f) {
  Sign sign = f.sign_plus() ? Sign::MinusPlus : Sign::Minus;
  if (f.precision().is_some()) return decimal_exact(f, v, sign, *f.precision());
  return decimal_shortest(f, v, sign, 0);
}

template <class T>
Result debug_of(T v, Formatter& f) {
  Sign sign = f.sign_plus() ? Sign::MinusPlusRaw : Sign::MinusRaw;
  if (f.precision().is_some()) return decimal_exact(f, v, sign, *f.precision());
  return decimal_shortest(f, v, sign, 1);
}

template <class T>
Result exp_of(T v, bool upper, Formatter& f) {
  Sign sign = f.sign_plus() ? Sign::MinusPlus : Sign::Minus;
  if (f.precision().is_some()) {
    // The first digit and `precision` more; a precision of usize::MAX
    // cannot ask for one more digit than that.
    usize p = *f.precision();
    usize ndigits = p == USIZE_MAX ? p : p + 1;
    return exponential_exact(f, v, sign, ndigits, upper);
  }
  return exponential_shortest(f, v, sign, upper);
}

}  // namespace

Result display(f32 v, Formatter& f) { return display_of(v, f); }
Result display(f64 v, Formatter& f) { return display_of(v, f); }
Result debug(f32 v, Formatter& f) { return debug_of(v, f); }
Result debug(f64 v, Formatter& f) { return debug_of(v, f); }
Result exp(f32 v, bool upper, Formatter& f) { return exp_of(v, upper, f); }
Result exp(f64 v, bool upper, Formatter& f) { return exp_of(v, upper, f); }

}  // namespace vesh::fmt::float_
