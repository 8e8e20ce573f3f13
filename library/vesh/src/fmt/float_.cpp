// The formatter's entry points for f32 and f64: pick the arrangement and
// the sign mode from the placeholder's options, then pad.

#include "vesh/fmt/float_.hpp"

#include <cstring>

#include "vesh/fmt/num/digits.hpp"
#include "vesh/num/flt2dec.hpp"
#include "vesh/num/flt2dec/strategy/grisu.hpp"

#include "../num/flt2dec/arrange_inline.hpp"

namespace vesh::fmt::float_ {

namespace {

namespace flt2dec = vesh::num::flt2dec;
using flt2dec::DigitsExp;
using flt2dec::Formatted;
using flt2dec::FullDecoded;
using flt2dec::Part;
using flt2dec::Sign;
namespace grisu = flt2dec::strategy::grisu;
namespace arrange = flt2dec::inline_;

// Enough digits for every f32 and f64 at any precision.
constexpr usize EXACT_BUF = 1024;

// Without a width nothing is padded: text of up to TEXT bytes is rendered
// on the stack and goes to the sink in one piece, the same bytes
// pad_formatted_parts would write part by part. The buffer has room for
// the whole blocks that copies and zero runs store past their end. The
// longest shortest text of an f64 in decimal notation is 327 bytes (a
// sign, "0." and 307 zeros before 17 digits; 309 integral digits and ".0"
// are fewer): every one of them fits, so values far from 1 are written in
// one piece too instead of a call to the sink per part and per run of 64
// zeros.
constexpr usize TEXT = 352;
constexpr usize TEXT_ROOM = TEXT + 16;

// n bytes (at most TEXT) from src, which holds no more than n: blocks of
// 16, 8 or 4 that overlap at the end instead of a loop over bytes.
VORN_INLINE void copy(char* dst, const char* src, usize n) {
  if (n >= 16) {
    for (usize i = 0; i + 16 < n; i += 16) std::memcpy(dst + i, src + i, 16);
    std::memcpy(dst + n - 16, src + n - 16, 16);
  } else if (n >= 8) {
    std::memcpy(dst, src, 8);
    std::memcpy(dst + n - 8, src + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(dst, src, 4);
    std::memcpy(dst + n - 4, src + n - 4, 4);
  } else {
    for (usize i = 0; i < n; ++i) dst[i] = src[i];
  }
}

// n '0' bytes (at most TEXT), in whole blocks of 16 that may run past them.
VORN_INLINE void zeros(char* dst, usize n) {
  for (usize i = 0; i < n; i += 16) std::memset(dst + i, '0', 16);
}

// The sign text at out, its length returned. It is one of the literals of
// determine_sign, "", "-" or "+", so its first byte can always be read:
// it is stored whether or not it counts, and random signs cost no branch.
VORN_INLINE usize put_sign(char* out, str sign) {
  out[0] = sign.data()[0];
  return sign.len();
}

// The text of digits_to_exp_str, or 0 when it is longer than TEXT. The
// digits lie at the start of a buffer of `readable` bytes. Random values
// make every size and sign equally likely, so the usual case is done the
// same way each time: up to 16 digits after the first as one block, and
// the exponent as one 4-byte store with its leading zeros shifted out.
VORN_INLINE usize render_exp(char* out, str sign, Slice<const u8> digits, usize readable, i16 exp, usize min_ndigits,
                             bool upper) {
  const char* d = reinterpret_cast<const char*>(digits.as_ptr());
  usize n = digits.len();
  usize padding = min_ndigits > n ? min_ndigits - n : 0;
  // Sign, digits, point, padding and "e-308".
  if (sign.len() + n + 1 + padding + 5 > TEXT) return 0;
  usize k = put_sign(out, sign);
  out[k++] = d[0];
  if (n > 1 || min_ndigits > 1) {
    out[k++] = '.';
    if (n <= 17 && readable >= 17) {
      // Two words, as shortest digits are stored (grisu.cpp): a load that
      // matches a store gets its bytes at once.
      u64 first, second;
      std::memcpy(&first, d + 1, 8);
      std::memcpy(&second, d + 9, 8);
      std::memcpy(out + k, &first, 8);
      std::memcpy(out + k + 8, &second, 8);
    } else
      copy(out + k, d + 1, n - 1);
    k += n - 1;
    zeros(out + k, padding);
    k += padding;
  }
  out[k++] = upper ? 'E' : 'e';
  i32 e = static_cast<i32>(exp) - 1;
  out[k] = '-';
  k += e < 0 ? 1 : 0;
  u32 magnitude = static_cast<u32>(e < 0 ? -e : e);
  u32 tens_ones = magnitude % 100;
  u32 word = (u32{'0'} + magnitude / 100) | ((u32{'0'} + tens_ones / 10) << 8) | ((u32{'0'} + tens_ones % 10) << 16);
  u32 leading = static_cast<u32>(magnitude < 100) + static_cast<u32>(magnitude < 10);
  word >>= 8 * leading;
  // Little-endian: the first character is the lowest byte.
  std::memcpy(out + k, &word, 4);
  return k + 3 - leading;
}

// The text of digits_to_dec_str, or 0 when it is longer than TEXT.
VORN_INLINE usize render_dec(char* out, str sign, Slice<const u8> digits, i16 exp, usize frac_digits) {
  const char* d = reinterpret_cast<const char*>(digits.as_ptr());
  usize n = digits.len();
  usize k = sign.len();
  if (exp <= 0) {
    usize lead = static_cast<usize>(-static_cast<isize>(exp));
    usize tail = frac_digits > n + lead ? frac_digits - n - lead : 0;
    if (k + 2 + lead + n + tail > TEXT) return 0;
    put_sign(out, sign);
    out[k++] = '0';
    out[k++] = '.';
    zeros(out + k, lead);
    k += lead;
    copy(out + k, d, n);
    k += n;
    zeros(out + k, tail);
    return k + tail;
  }
  usize e = static_cast<usize>(exp);
  if (e < n) {
    usize tail = frac_digits > n - e ? frac_digits - (n - e) : 0;
    if (k + n + 1 + tail > TEXT) return 0;
    put_sign(out, sign);
    copy(out + k, d, e);
    k += e;
    out[k++] = '.';
    copy(out + k, d + e, n - e);
    k += n - e;
    zeros(out + k, tail);
    return k + tail;
  }
  if (k + e + 1 + frac_digits > TEXT) return 0;
  put_sign(out, sign);
  copy(out + k, d, n);
  k += n;
  zeros(out + k, e - n);
  k += e - n;
  if (frac_digits > 0) {
    out[k++] = '.';
    zeros(out + k, frac_digits);
    k += frac_digits;
  }
  return k;
}

// Arranged parts, rendered in one piece when short and without a width.
VORN_INLINE Result emit(Formatter& f, const Formatted& formatted) {
  if (f.width().is_none()) {
    u8 text[TEXT];
    Option<usize> n = formatted.write(Slice<u8>(text, sizeof text));
    if (n.is_some()) return f.write_str(str(reinterpret_cast<const char*>(text), *n));
  }
  return f.pad_formatted_parts(formatted);
}

// Digits of a finite value in decimal and in exponent notation: straight
// to the sink when short and without a width, else as parts.
VORN_INLINE Result write_dec(Formatter& f, str sign, DigitsExp de, usize frac_digits) {
  if (f.width().is_none()) {
    char text[TEXT_ROOM];
    usize n = render_dec(text, sign, de.first, de.second, frac_digits);
    if (n > 0) return f.write_str(str(text, n));
  }
  Part parts[4];
  return emit(f, Formatted{sign, arrange::digits_to_dec_str(de.first, de.second, frac_digits, parts,
                                                            panic::Location::caller())});
}

VORN_INLINE Result write_exp(Formatter& f, str sign, DigitsExp de, usize readable, usize min_ndigits, bool upper) {
  if (f.width().is_none()) {
    char text[TEXT_ROOM];
    usize n = render_exp(text, sign, de.first, readable, de.second, min_ndigits, upper);
    if (n > 0) return f.write_str(str(text, n));
  }
  Part parts[6];
  return emit(f, Formatted{sign, arrange::digits_to_exp_str(de.first, de.second, min_ndigits, upper, parts,
                                                            panic::Location::caller())});
}

// Finite values take the direct paths below; NaN, infinity and zero the
// arrangement functions whole.
template <class T>
Result decimal_exact(Formatter& f, T v, Sign sign, usize precision) {
  u8 buf[EXACT_BUF];
  auto [negative, full] = flt2dec::decoder::decode(v);
  if (full.kind == FullDecoded::Kind::Finite) {
    DigitsExp de = arrange::exact_fixed_digits(grisu::format_exact, full.decoded, precision, buf,
                                               panic::Location::caller());
    str s = arrange::determine_sign(sign, full, negative);
    if (de.second > arrange::fixed_limit(precision)) return write_dec(f, s, de, precision);
    Part parts[4];
    return emit(f, arrange::zero_dec(s, precision, parts));
  }
  Part parts[4];
  return emit(f, arrange::to_exact_fixed_str(grisu::format_exact, negative, full, sign, precision, buf, parts,
                                             panic::Location::caller()));
}

template <class T>
Result decimal_shortest(Formatter& f, T v, Sign sign, usize min_precision) {
  u8 buf[flt2dec::MAX_SIG_DIGITS];
  auto [negative, full] = flt2dec::decoder::decode(v);
  if (full.kind == FullDecoded::Kind::Finite)
    return write_dec(f, arrange::determine_sign(sign, full, negative), grisu::format_shortest(full.decoded, buf),
                     min_precision);
  Part parts[4];
  return emit(f, arrange::to_shortest_str(grisu::format_shortest, negative, full, sign, min_precision, buf, parts,
                                          panic::Location::caller()));
}

template <class T>
Result exponential_exact(Formatter& f, T v, Sign sign, usize ndigits, bool upper) {
  u8 buf[EXACT_BUF];
  auto [negative, full] = flt2dec::decoder::decode(v);
  if (full.kind == FullDecoded::Kind::Finite)
    return write_exp(f, arrange::determine_sign(sign, full, negative),
                     arrange::exact_exp_digits(grisu::format_exact, full.decoded, ndigits, buf,
                                               panic::Location::caller()),
                     sizeof buf, ndigits, upper);
  Part parts[6];
  return emit(f, arrange::to_exact_exp_str(grisu::format_exact, negative, full, sign, ndigits, upper, buf, parts,
                                           panic::Location::caller()));
}

template <class T>
Result exponential_shortest(Formatter& f, T v, Sign sign, bool upper) {
  u8 buf[flt2dec::MAX_SIG_DIGITS];
  auto [negative, full] = flt2dec::decoder::decode(v);
  // Decimal bounds (0, 0): every finite value in exponent notation.
  if (full.kind == FullDecoded::Kind::Finite)
    return write_exp(f, arrange::determine_sign(sign, full, negative), grisu::format_shortest(full.decoded, buf),
                     sizeof buf, 0, upper);
  Part parts[6];
  return emit(f, arrange::to_shortest_exp_str(grisu::format_shortest, negative, full, sign, {0, 0}, upper, buf, parts,
                                              panic::Location::caller()));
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
