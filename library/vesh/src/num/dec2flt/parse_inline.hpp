// The decimal grammar as inline code, for the parser's hot path; the
// exported parse_decimal is this same function.
#pragma once

#include "vesh/num/dec2flt/parse.hpp"

namespace vesh::num::dec2flt::parse::detail {

// The exponent after 'e': an optional sign, then only digits to the end.
VORN_INLINE ParseResult parse_exp(Slice<const u8> integral, Slice<const u8> fractional, const u8* p, usize i,
                                  usize n) {
  bool negative = false;
  if (i < n && (p[i] == '-' || p[i] == '+')) {
    negative = p[i] == '-';
    ++i;
  }
  usize start = i;
  usize end = eat_digits(p, i, n);
  if (end != n || end == start) return ParseResult::invalid();
  // Leading zeros do not count towards the length.
  while (start < end && p[start] == '0') ++start;
  // 10^(10^17) and beyond: no digit run that fits in memory brings such a
  // value back into range.
  if (end - start >= 18) return negative ? ParseResult::shortcut_to_zero() : ParseResult::shortcut_to_inf();
  i64 e = static_cast<i64>(from_str_unchecked(Slice<const u8>(p + start, end - start)));
  return ParseResult::valid(Decimal{integral, fractional, negative ? -e : e});
}

VORN_INLINE ParseResult parse_decimal(str s) {
  const u8* p = s.as_ptr();
  usize n = s.len();
  if (n == 0) return ParseResult::invalid();
  usize int_end = eat_digits(p, 0, n);
  Slice<const u8> integral(p, int_end);
  if (int_end == n) return ParseResult::valid(Decimal{integral, Slice<const u8>(), 0});
  u8 c = p[int_end];
  if (c == 'e' || c == 'E') {
    if (int_end == 0) return ParseResult::invalid();
    return parse_exp(integral, Slice<const u8>(), p, int_end + 1, n);
  }
  if (c != '.') return ParseResult::invalid();
  usize frac_end = eat_digits(p, int_end + 1, n);
  Slice<const u8> fractional(p + int_end + 1, frac_end - int_end - 1);
  if (integral.is_empty() && fractional.is_empty()) return ParseResult::invalid();
  if (frac_end == n) return ParseResult::valid(Decimal{integral, fractional, 0});
  if (p[frac_end] == 'e' || p[frac_end] == 'E') return parse_exp(integral, fractional, p, frac_end + 1, n);
  return ParseResult::invalid();
}

}  // namespace vesh::num::dec2flt::parse::detail
