// The arrangement of digits into formatted parts, as inline code: the
// formatter's entry points (src/fmt/float_.cpp) compile it together with
// their calls, and the exported functions of vesh/num/flt2dec.hpp are this
// same code.
#pragma once

#include "vesh/num/flt2dec.hpp"
#include "vesh/panicking.hpp"

namespace vesh::num::flt2dec::inline_ {

constexpr i16 I16_MIN = -32768;

VORN_INLINE void require(bool condition, str message, panic::Location loc) {
  if (VORN_UNLIKELY(!condition)) panicking::panic(message, loc);
}

VORN_INLINE Slice<const u8> sub(Slice<const u8> s, usize start, usize end) {
  return Slice<const u8>(s.as_ptr() + start, end - start);
}

VORN_INLINE Formatted formatted(str sign, Slice<Part> parts, usize used) {
  return Formatted{sign, Slice<const Part>(parts.as_ptr(), used)};
}

// Zero in decimal notation: "0." and `frac_digits` zeros, or "0".
VORN_INLINE Formatted zero_dec(str sign, usize frac_digits, Slice<Part> parts) {
  if (frac_digits > 0) {
    parts.as_ptr()[0] = Part::copy("0.");
    parts.as_ptr()[1] = Part::zero(frac_digits);
    return formatted(sign, parts, 2);
  }
  parts.as_ptr()[0] = Part::copy("0");
  return formatted(sign, parts, 1);
}

// NaN and infinity, the same in every notation; false for other values.
VORN_INLINE bool special(const FullDecoded& full, Slice<Part> parts) {
  if (full.kind == FullDecoded::Kind::Nan) {
    parts.as_ptr()[0] = Part::copy("NaN");
    return true;
  }
  if (full.kind == FullDecoded::Kind::Infinite) {
    parts.as_ptr()[0] = Part::copy("inf");
    return true;
  }
  return false;
}

VORN_INLINE Option<u8> round_up(Slice<u8> digits) {
  u8* d = digits.as_ptr();
  usize n = digits.len();
  usize i = n;
  while (i > 0 && d[i - 1] == '9') --i;
  if (i > 0) {
    // d[i-1] is not '9': it takes the carry, the nines after it become zeros.
    d[i - 1] = static_cast<u8>(d[i - 1] + 1);
    for (usize j = i; j < n; ++j) d[j] = '0';
    return None;
  }
  if (n > 0) {
    // 999 becomes 1000: "100" here and one more '0' for the caller.
    d[0] = '1';
    for (usize j = 1; j < n; ++j) d[j] = '0';
    return u8{'0'};
  }
  return u8{'1'};
}

VORN_INLINE str determine_sign(Sign sign, const FullDecoded& decoded, bool negative) {
  switch (decoded.kind) {
    case FullDecoded::Kind::Nan:
      return "";
    case FullDecoded::Kind::Zero:
      switch (sign) {
        case Sign::Minus:
          return "";
        case Sign::MinusRaw:
          return negative ? "-" : "";
        case Sign::MinusPlus:
          return "+";
        case Sign::MinusPlusRaw:
          return negative ? "-" : "+";
      }
      return "";
    case FullDecoded::Kind::Infinite:
    case FullDecoded::Kind::Finite:
      break;
  }
  if (sign == Sign::Minus || sign == Sign::MinusRaw) return negative ? "-" : "";
  return negative ? "-" : "+";
}

VORN_INLINE Slice<const Part> digits_to_dec_str(Slice<const u8> buf, i16 exp, usize frac_digits, Slice<Part> parts,
                                    panic::Location loc) {
  require(!buf.is_empty(), "assertion failed: !buf.is_empty()", loc);
  require(buf.as_ptr()[0] > '0', "assertion failed: buf[0] > b'0'", loc);
  require(parts.len() >= 4, "assertion failed: parts.len() >= 4", loc);
  Part* p = parts.as_ptr();
  usize n = buf.len();
  if (exp <= 0) {
    // 0.000ddd
    usize minus_exp = static_cast<usize>(-static_cast<isize>(exp));
    p[0] = Part::copy("0.");
    p[1] = Part::zero(minus_exp);
    p[2] = Part::copy(buf);
    if (frac_digits > n && frac_digits - n > minus_exp) {
      p[3] = Part::zero(frac_digits - n - minus_exp);
      return Slice<const Part>(p, 4);
    }
    return Slice<const Part>(p, 3);
  }
  usize e = static_cast<usize>(exp);
  if (e < n) {
    // dd.ddd
    p[0] = Part::copy(sub(buf, 0, e));
    p[1] = Part::copy(".");
    p[2] = Part::copy(sub(buf, e, n));
    if (frac_digits > n - e) {
      p[3] = Part::zero(frac_digits - (n - e));
      return Slice<const Part>(p, 4);
    }
    return Slice<const Part>(p, 3);
  }
  // ddd000, then the point and zeros when fractional digits are asked for.
  p[0] = Part::copy(buf);
  p[1] = Part::zero(e - n);
  if (frac_digits > 0) {
    p[2] = Part::copy(".");
    p[3] = Part::zero(frac_digits);
    return Slice<const Part>(p, 4);
  }
  return Slice<const Part>(p, 2);
}

VORN_INLINE Slice<const Part> digits_to_exp_str(Slice<const u8> buf, i16 exp, usize min_ndigits, bool upper, Slice<Part> parts,
                                    panic::Location loc) {
  require(!buf.is_empty(), "assertion failed: !buf.is_empty()", loc);
  require(buf.as_ptr()[0] > '0', "assertion failed: buf[0] > b'0'", loc);
  require(parts.len() >= 6, "assertion failed: parts.len() >= 6", loc);
  Part* p = parts.as_ptr();
  usize n = 1;
  p[0] = Part::copy(sub(buf, 0, 1));
  if (buf.len() > 1 || min_ndigits > 1) {
    p[1] = Part::copy(".");
    p[2] = Part::copy(sub(buf, 1, buf.len()));
    n = 3;
    if (min_ndigits > buf.len()) {
      p[3] = Part::zero(min_ndigits - buf.len());
      n = 4;
    }
  }
  // The decimal point sits after the first digit.
  i32 e = static_cast<i32>(exp) - 1;
  if (e < 0) {
    p[n] = Part::copy(upper ? "E-" : "e-");
    p[n + 1] = Part::num(static_cast<u16>(-e));
  } else {
    p[n] = Part::copy(upper ? "E" : "e");
    p[n + 1] = Part::num(static_cast<u16>(e));
  }
  return Slice<const Part>(p, n + 2);
}

VORN_INLINE Formatted to_shortest_str(FormatShortest format_shortest, bool negative, const FullDecoded& full, Sign sign,
                          usize frac_digits, Slice<u8> buf, Slice<Part> parts, panic::Location loc) {
  require(parts.len() >= 4, "assertion failed: parts.len() >= 4", loc);
  require(buf.len() >= MAX_SIG_DIGITS, "assertion failed: buf.len() >= MAX_SIG_DIGITS", loc);
  str s = inline_::determine_sign(sign, full, negative);
  if (special(full, parts)) return formatted(s, parts, 1);
  if (full.kind == FullDecoded::Kind::Zero) return zero_dec(s, frac_digits, parts);
  auto [digits, exp] = format_shortest(full.decoded, buf);
  return Formatted{s, inline_::digits_to_dec_str(digits, exp, frac_digits, parts, loc)};
}

VORN_INLINE Formatted to_shortest_exp_str(FormatShortest format_shortest, bool negative, const FullDecoded& full, Sign sign,
                              std::pair<i16, i16> dec_bounds, bool upper, Slice<u8> buf, Slice<Part> parts,
                              panic::Location loc) {
  require(parts.len() >= 6, "assertion failed: parts.len() >= 6", loc);
  require(buf.len() >= MAX_SIG_DIGITS, "assertion failed: buf.len() >= MAX_SIG_DIGITS", loc);
  require(dec_bounds.first <= dec_bounds.second, "assertion failed: dec_bounds.0 <= dec_bounds.1", loc);
  str s = inline_::determine_sign(sign, full, negative);
  if (special(full, parts)) return formatted(s, parts, 1);
  if (full.kind == FullDecoded::Kind::Zero) {
    if (dec_bounds.first <= 0 && 0 < dec_bounds.second)
      parts.as_ptr()[0] = Part::copy("0");
    else
      parts.as_ptr()[0] = Part::copy(upper ? "0E0" : "0e0");
    return formatted(s, parts, 1);
  }
  auto [digits, exp] = format_shortest(full.decoded, buf);
  i32 vis_exp = static_cast<i32>(exp) - 1;
  if (dec_bounds.first <= vis_exp && vis_exp < dec_bounds.second)
    return Formatted{s, inline_::digits_to_dec_str(digits, exp, 0, parts, loc)};
  return Formatted{s, inline_::digits_to_exp_str(digits, exp, 0, upper, parts, loc)};
}

// The digits of to_exact_exp_str for a finite value: at most ndigits, and
// no more than the value can have (the rest are zeros).
VORN_INLINE DigitsExp exact_exp_digits(FormatExact format_exact, const Decoded& decoded, usize ndigits, Slice<u8> buf,
                                       panic::Location loc) {
  usize maxlen = estimate_max_buf_len(decoded.exp);
  require(buf.len() >= ndigits || buf.len() >= maxlen, "assertion failed: buf.len() >= ndigits || buf.len() >= maxlen",
          loc);
  // Digits beyond maxlen are all zero: the Zero part supplies them.
  usize trunc = ndigits < maxlen ? ndigits : maxlen;
  return format_exact(decoded, Slice<u8>(buf.as_ptr(), trunc), I16_MIN);
}

// The lowest decimal position to_exact_fixed_str asks for.
VORN_INLINE i16 fixed_limit(usize frac_digits) {
  // A precision beyond every digit the value has needs no limit: all its
  // digits are produced and zeros pad the rest.
  return frac_digits < 0x8000 ? static_cast<i16>(-static_cast<i32>(frac_digits)) : I16_MIN;
}

// The digits of to_exact_fixed_str for a finite value; none, with an
// exponent at or below fixed_limit(frac_digits), when it rounds to zero.
VORN_INLINE DigitsExp exact_fixed_digits(FormatExact format_exact, const Decoded& decoded, usize frac_digits,
                                         Slice<u8> buf, panic::Location loc) {
  usize maxlen = estimate_max_buf_len(decoded.exp);
  require(buf.len() >= maxlen, "assertion failed: buf.len() >= maxlen", loc);
  return format_exact(decoded, Slice<u8>(buf.as_ptr(), maxlen), fixed_limit(frac_digits));
}

VORN_INLINE Formatted to_exact_exp_str(FormatExact format_exact, bool negative, const FullDecoded& full, Sign sign,
                           usize ndigits, bool upper, Slice<u8> buf, Slice<Part> parts, panic::Location loc) {
  require(parts.len() >= 6, "assertion failed: parts.len() >= 6", loc);
  require(ndigits > 0, "assertion failed: ndigits > 0", loc);
  str s = inline_::determine_sign(sign, full, negative);
  if (special(full, parts)) return formatted(s, parts, 1);
  if (full.kind == FullDecoded::Kind::Zero) {
    Part* p = parts.as_ptr();
    if (ndigits > 1) {
      p[0] = Part::copy("0.");
      p[1] = Part::zero(ndigits - 1);
      p[2] = Part::copy(upper ? "E0" : "e0");
      return formatted(s, parts, 3);
    }
    p[0] = Part::copy(upper ? "0E0" : "0e0");
    return formatted(s, parts, 1);
  }
  auto [digits, exp] = exact_exp_digits(format_exact, full.decoded, ndigits, buf, loc);
  return Formatted{s, inline_::digits_to_exp_str(digits, exp, ndigits, upper, parts, loc)};
}

VORN_INLINE Formatted to_exact_fixed_str(FormatExact format_exact, bool negative, const FullDecoded& full, Sign sign,
                             usize frac_digits, Slice<u8> buf, Slice<Part> parts, panic::Location loc) {
  require(parts.len() >= 4, "assertion failed: parts.len() >= 4", loc);
  str s = inline_::determine_sign(sign, full, negative);
  if (special(full, parts)) return formatted(s, parts, 1);
  if (full.kind == FullDecoded::Kind::Zero) return zero_dec(s, frac_digits, parts);
  auto [digits, exp] = exact_fixed_digits(format_exact, full.decoded, frac_digits, buf, loc);
  // The value rounds to zero at this precision: no digit was produced.
  if (exp <= fixed_limit(frac_digits)) return zero_dec(s, frac_digits, parts);
  return Formatted{s, inline_::digits_to_dec_str(digits, exp, frac_digits, parts, loc)};
}

}  // namespace vesh::num::flt2dec::inline_
