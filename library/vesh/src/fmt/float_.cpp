// The formatter's entry points for f32 and f64: pick the arrangement and
// the sign mode from the placeholder's options, then pad.

#include "vesh/fmt/float_.hpp"

#include "vesh/fmt/num/digits.hpp"
#include "vesh/num/flt2dec.hpp"
#include "vesh/num/flt2dec/strategy/grisu.hpp"

#include "../num/flt2dec/arrange_inline.hpp"

namespace vesh::fmt::float_ {

namespace {

namespace flt2dec = vesh::num::flt2dec;
using flt2dec::Formatted;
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

// The same text as the arrangement of digits_to_exp_str (no minimum of
// digits) and digits_to_dec_str, written straight into `out` for the usual
// case of shortest digits without a width; parts would only be built to be
// copied here. `out` holds 64 bytes; the decimal form returns 0 where it
// needs more.
VORN_INLINE usize copy(char* out, usize k, const char* src, usize n) {
  for (usize i = 0; i < n; ++i) out[k + i] = src[i];
  return k + n;
}

VORN_INLINE usize render_exp(char* out, str sign, Slice<const u8> digits, i16 exp, bool upper) {
  const char* d = reinterpret_cast<const char*>(digits.as_ptr());
  usize n = digits.len();
  usize k = copy(out, 0, sign.data(), sign.len());
  out[k++] = d[0];
  if (n > 1) {
    out[k++] = '.';
    k = copy(out, k, d + 1, n - 1);
  }
  out[k++] = upper ? 'E' : 'e';
  i32 e = static_cast<i32>(exp) - 1;
  if (e < 0) {
    out[k++] = '-';
    e = -e;
  }
  if (e >= 100) {
    out[k++] = static_cast<char>('0' + e / 100);
    e %= 100;
    fmt::num::digits::pair(out + k, static_cast<unsigned>(e));
    k += 2;
  } else if (e >= 10) {
    fmt::num::digits::pair(out + k, static_cast<unsigned>(e));
    k += 2;
  } else {
    out[k++] = static_cast<char>('0' + e);
  }
  return k;
}

VORN_INLINE usize render_dec(char* out, str sign, Slice<const u8> digits, i16 exp, usize frac_digits) {
  const char* d = reinterpret_cast<const char*>(digits.as_ptr());
  usize n = digits.len();
  if (exp <= 0) {
    usize zeros = static_cast<usize>(-static_cast<isize>(exp));
    usize tail = frac_digits > n + zeros ? frac_digits - n - zeros : 0;
    if (sign.len() + 2 + zeros + n + tail > 64) return 0;
    usize k = copy(out, 0, sign.data(), sign.len());
    out[k++] = '0';
    out[k++] = '.';
    for (usize i = 0; i < zeros; ++i) out[k++] = '0';
    k = copy(out, k, d, n);
    for (usize i = 0; i < tail; ++i) out[k++] = '0';
    return k;
  }
  usize e = static_cast<usize>(exp);
  if (e < n) {
    usize tail = frac_digits > n - e ? frac_digits - (n - e) : 0;
    if (sign.len() + n + 1 + tail > 64) return 0;
    usize k = copy(out, 0, sign.data(), sign.len());
    k = copy(out, k, d, e);
    out[k++] = '.';
    k = copy(out, k, d + e, n - e);
    for (usize i = 0; i < tail; ++i) out[k++] = '0';
    return k;
  }
  if (sign.len() + e + 1 + frac_digits > 64) return 0;
  usize k = copy(out, 0, sign.data(), sign.len());
  k = copy(out, k, d, n);
  for (usize i = n; i < e; ++i) out[k++] = '0';
  if (frac_digits > 0) {
    out[k++] = '.';
    for (usize i = 0; i < frac_digits; ++i) out[k++] = '0';
  }
  return k;
}

template <class T>
Result decimal_exact(Formatter& f, T v, Sign sign, usize precision) {
  u8 buf[EXACT_BUF];
  Part parts[4];
  auto [negative, full] = flt2dec::decoder::decode(v);
  return emit(f, flt2dec::inline_::to_exact_fixed_str(grisu::format_exact, negative, full, sign, precision, buf, parts,
                                                      panic::Location::caller()));
}

template <class T>
Result decimal_shortest(Formatter& f, T v, Sign sign, usize min_precision) {
  u8 buf[flt2dec::MAX_SIG_DIGITS];
  auto [negative, full] = flt2dec::decoder::decode(v);
  if (f.width().is_none() && full.kind == flt2dec::FullDecoded::Kind::Finite) {
    auto [digits, exp] = grisu::format_shortest(full.decoded, buf);
    char text[64];
    usize n = render_dec(text, flt2dec::inline_::determine_sign(sign, full, negative), digits, exp, min_precision);
    if (n > 0) return f.write_str(str(text, n));
    Part parts[4];
    return emit(f, Formatted{flt2dec::inline_::determine_sign(sign, full, negative),
                             flt2dec::inline_::digits_to_dec_str(digits, exp, min_precision, parts,
                                                                 panic::Location::caller())});
  }
  Part parts[4];
  return emit(f, flt2dec::inline_::to_shortest_str(grisu::format_shortest, negative, full, sign, min_precision, buf,
                                                   parts, panic::Location::caller()));
}

template <class T>
Result exponential_exact(Formatter& f, T v, Sign sign, usize ndigits, bool upper) {
  u8 buf[EXACT_BUF];
  Part parts[6];
  auto [negative, full] = flt2dec::decoder::decode(v);
  return emit(f, flt2dec::inline_::to_exact_exp_str(grisu::format_exact, negative, full, sign, ndigits, upper, buf,
                                                    parts, panic::Location::caller()));
}

template <class T>
Result exponential_shortest(Formatter& f, T v, Sign sign, bool upper) {
  u8 buf[flt2dec::MAX_SIG_DIGITS];
  auto [negative, full] = flt2dec::decoder::decode(v);
  if (f.width().is_none() && full.kind == flt2dec::FullDecoded::Kind::Finite) {
    auto [digits, exp] = grisu::format_shortest(full.decoded, buf);
    char text[64];
    return f.write_str(str(text, render_exp(text, flt2dec::inline_::determine_sign(sign, full, negative), digits, exp, upper)));
  }
  Part parts[6];
  return emit(f, flt2dec::inline_::to_shortest_exp_str(grisu::format_shortest, negative, full, sign, {0, 0}, upper,
                                                       buf, parts, panic::Location::caller()));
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
