// The arrangement of digits into formatted parts (arrange_inline.hpp).

#include "vesh/num/flt2dec.hpp"

#include "arrange_inline.hpp"

namespace vesh::num::flt2dec {

// Gives the inline arrangement code an out-of-line form: each function passes its arguments
// unchanged to its namesake in inline_, so behaviour is changed there and not here. The parts
// returned are a slice of the caller's `parts` array, which must outlive the result.
Option<u8> round_up(Slice<u8> digits) { return inline_::round_up(digits); }

// NaN gets no sign in any mode, and a negative zero shows its minus only in the two Raw modes.
str determine_sign(Sign sign, const FullDecoded& decoded, bool negative) {
  return inline_::determine_sign(sign, decoded, negative);
}

// frac_digits is a minimum and cuts nothing: "1234" with exp 2 and frac_digits 3 gives 12.340.
Slice<const Part> digits_to_dec_str(Slice<const u8> buf, i16 exp, usize frac_digits, Slice<Part> parts,
                                    panic::Location loc) {
  return inline_::digits_to_dec_str(buf, exp, frac_digits, parts, loc);
}

// min_ndigits counts the digit before the point too: "1234" with exp 2 and min_ndigits 6 gives
// 1.23400e1.
Slice<const Part> digits_to_exp_str(Slice<const u8> buf, i16 exp, usize min_ndigits, bool upper, Slice<Part> parts,
                                    panic::Location loc) {
  return inline_::digits_to_exp_str(buf, exp, min_ndigits, upper, parts, loc);
}

namespace detail {

Formatted to_shortest_str(FormatShortest format_shortest, bool negative, const FullDecoded& full, Sign sign,
                          usize frac_digits, Slice<u8> buf, Slice<Part> parts, panic::Location loc) {
  return inline_::to_shortest_str(format_shortest, negative, full, sign, frac_digits, buf, parts, loc);
}

// The upper bound is exclusive and is compared with exp - 1: bounds (0, 3) print 123 in decimal
// but 1234 as 1.234e3.
Formatted to_shortest_exp_str(FormatShortest format_shortest, bool negative, const FullDecoded& full, Sign sign,
                              std::pair<i16, i16> dec_bounds, bool upper, Slice<u8> buf, Slice<Part> parts,
                              panic::Location loc) {
  return inline_::to_shortest_exp_str(format_shortest, negative, full, sign, dec_bounds, upper, buf, parts, loc);
}

Formatted to_exact_exp_str(FormatExact format_exact, bool negative, const FullDecoded& full, Sign sign,
                           usize ndigits, bool upper, Slice<u8> buf, Slice<Part> parts, panic::Location loc) {
  return inline_::to_exact_exp_str(format_exact, negative, full, sign, ndigits, upper, buf, parts, loc);
}

Formatted to_exact_fixed_str(FormatExact format_exact, bool negative, const FullDecoded& full, Sign sign,
                             usize frac_digits, Slice<u8> buf, Slice<Part> parts, panic::Location loc) {
  return inline_::to_exact_fixed_str(format_exact, negative, full, sign, frac_digits, buf, parts, loc);
}

}  // namespace detail

}  // namespace vesh::num::flt2dec
