// Float to decimal text: the arrangement of digits into a formatted-parts
// record (`Formatted`), over the digit generators of flt2dec/strategy.
//
//   using namespace vesh::num::flt2dec;
//   u8 buf[MAX_SIG_DIGITS];
//   Part parts[4];
//   Formatted f = to_shortest_str(strategy::grisu::format_shortest, 0.1, Sign::Minus, 0, buf, parts);
//   // f.sign == "", parts: "0.", Zero(0), "1"  →  "0.1"
//
// Digits are ASCII '0' to '9'; (digits, exp) stands for 0.d1d2...dn x 10^exp
// with d1 never '0'. The formatter's entry points for f32 and f64
// (vesh/fmt/float_.hpp) call these and pad the result.
#pragma once

#include <utility>

#include "vesh/config.hpp"
#include "vesh/num/flt2dec/decoder.hpp"
#include "vesh/num/flt2dec/formatted.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"
#include "vesh/str_/core.hpp"

namespace vesh::num::flt2dec {

using decoder::Decoded;
using decoder::FullDecoded;

// The most significant digits a shortest f64 needs: the size of the digit
// buffer of shortest formatting.
inline constexpr usize MAX_SIG_DIGITS = 17;

// How the sign is printed. NaN never gets one.
enum class Sign : u8 {
  Minus,         // "-" for negative non-zero values
  MinusRaw,      // "-" for every negative value, -0.0 included
  MinusPlus,     // "-" or "+"; zero is always "+"
  MinusPlusRaw,  // "-" or "+"; -0.0 is "-"
};

// Digits and their decimal exponent, the answer of a digit generator.
using DigitsExp = std::pair<Slice<const u8>, i16>;
// The strategies: shortest digits of `d` into `buf` (at least
// MAX_SIG_DIGITS bytes), and exact digits down to the position `limit`
// (digits standing for 10^(limit-1) and below are not produced).
using FormatShortest = DigitsExp (*)(const Decoded& d, Slice<u8> buf);
using FormatExact = DigitsExp (*)(const Decoded& d, Slice<u8> buf, i16 limit);

// Adds one to the last digit, carrying through nines. When every digit is
// '9' they become "1" and zeros, and the extra digit '0' is returned for the
// caller to append (raising the exponent); an empty list returns '1'.
VORN_EXPORT Option<u8> round_up(Slice<u8> digits);

// "", "-" or "+" for the value and the sign mode.
VORN_EXPORT str determine_sign(Sign sign, const FullDecoded& decoded, bool negative);

// Decimal notation of the digits: "0.000ddd", "dd.ddd" or "ddd000", with at
// least `frac_digits` fractional digits (zeros are added, never cut). Needs
// room for 4 parts; returns how many parts it used.
VORN_EXPORT Slice<const Part> digits_to_dec_str(Slice<const u8> digits, i16 exp, usize frac_digits,
                                                Slice<Part> parts,
                                                panic::Location loc = panic::Location::caller());
// Exponent notation "d.ddde-N" with at least `min_ndigits` significant
// digits. Needs room for 6 parts.
VORN_EXPORT Slice<const Part> digits_to_exp_str(Slice<const u8> digits, i16 exp, usize min_ndigits, bool upper,
                                                Slice<Part> parts,
                                                panic::Location loc = panic::Location::caller());

// An upper bound on the significant decimal digits of a value with binary
// exponent `exp`; below 1024 for every f64.
constexpr usize estimate_max_buf_len(i16 exp) {
  if (exp < 0) return 21 + ((static_cast<usize>(-static_cast<isize>(exp)) * 12) >> 4);
  return 21 + ((static_cast<usize>(exp) * 5) >> 4);
}

namespace detail {
VORN_EXPORT Formatted to_shortest_str(FormatShortest format_shortest, bool negative, const FullDecoded& full,
                                      Sign sign, usize frac_digits, Slice<u8> buf, Slice<Part> parts,
                                      panic::Location loc);
VORN_EXPORT Formatted to_shortest_exp_str(FormatShortest format_shortest, bool negative, const FullDecoded& full,
                                          Sign sign, std::pair<i16, i16> dec_bounds, bool upper, Slice<u8> buf,
                                          Slice<Part> parts, panic::Location loc);
VORN_EXPORT Formatted to_exact_exp_str(FormatExact format_exact, bool negative, const FullDecoded& full, Sign sign,
                                       usize ndigits, bool upper, Slice<u8> buf, Slice<Part> parts,
                                       panic::Location loc);
VORN_EXPORT Formatted to_exact_fixed_str(FormatExact format_exact, bool negative, const FullDecoded& full,
                                         Sign sign, usize frac_digits, Slice<u8> buf, Slice<Part> parts,
                                         panic::Location loc);
}  // namespace detail

// Shortest digits in decimal notation with at least `frac_digits`
// fractional digits. Needs a 17-byte buffer and 4 parts.
template <class T>
Formatted to_shortest_str(FormatShortest format_shortest, T v, Sign sign, usize frac_digits, Slice<u8> buf,
                          Slice<Part> parts, panic::Location loc = panic::Location::caller()) {
  auto [negative, full] = decoder::decode(v);
  return detail::to_shortest_str(format_shortest, negative, full, sign, frac_digits, buf, parts, loc);
}

// Shortest digits, in decimal notation when the visible exponent lies in
// [dec_bounds.first, dec_bounds.second), else in exponent notation. (0, 0)
// always selects exponent notation. Needs a 17-byte buffer and 6 parts.
template <class T>
Formatted to_shortest_exp_str(FormatShortest format_shortest, T v, Sign sign, std::pair<i16, i16> dec_bounds,
                              bool upper, Slice<u8> buf, Slice<Part> parts,
                              panic::Location loc = panic::Location::caller()) {
  auto [negative, full] = decoder::decode(v);
  return detail::to_shortest_exp_str(format_shortest, negative, full, sign, dec_bounds, upper, buf, parts, loc);
}

// Exactly `ndigits` significant digits, correctly rounded, in exponent
// notation. Needs 6 parts and a buffer of ndigits bytes or of
// estimate_max_buf_len bytes (beyond that every digit is zero).
template <class T>
Formatted to_exact_exp_str(FormatExact format_exact, T v, Sign sign, usize ndigits, bool upper, Slice<u8> buf,
                           Slice<Part> parts, panic::Location loc = panic::Location::caller()) {
  auto [negative, full] = decoder::decode(v);
  return detail::to_exact_exp_str(format_exact, negative, full, sign, ndigits, upper, buf, parts, loc);
}

// Exactly `frac_digits` fractional digits, correctly rounded, in decimal
// notation. Needs 4 parts and a buffer of estimate_max_buf_len bytes (1024
// serves every f32 and f64).
template <class T>
Formatted to_exact_fixed_str(FormatExact format_exact, T v, Sign sign, usize frac_digits, Slice<u8> buf,
                             Slice<Part> parts, panic::Location loc = panic::Location::caller()) {
  auto [negative, full] = decoder::decode(v);
  return detail::to_exact_fixed_str(format_exact, negative, full, sign, frac_digits, buf, parts, loc);
}

}  // namespace vesh::num::flt2dec
