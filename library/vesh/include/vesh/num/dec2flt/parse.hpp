// The decimal grammar of float text, without sign and special words:
//
//   digits [ "." digits ] [ ("e" | "E") [ "+" | "-" ] digits ]
//
// with at least one digit before or after the point, and digits before an
// exponent that follows no point ("1.", ".5", "1e5", "1.5E-3"; not ".",
// "e5", "1e", "1e+", " 1", "1_0").
//
//   auto r = vesh::num::dec2flt::parse::parse_decimal("12.5e-3");
//   // r.kind == ParseResult::Kind::Valid; r.decimal: "12", "5", -3
//
// Both digit runs borrow the input. An exponent of 18 or more significant
// digits makes every value infinite or zero: ShortcutToInf / ShortcutToZero.
#pragma once

#include "vesh/config.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"
#include "vesh/str_/core.hpp"
#include "vesh/str_/fmt_decl.hpp"

namespace vesh::num::dec2flt::parse {

enum class Sign : u8 { Positive, Negative };

struct Decimal {
  Slice<const u8> integral;
  Slice<const u8> fractional;
  i64 exp;

  friend bool operator==(const Decimal& a, const Decimal& b) {
    return same(a.integral, b.integral) && same(a.fractional, b.fractional) && a.exp == b.exp;
  }
  // `Decimal { integral: "12", fractional: "5", exp: -3 }`, the digit runs
  // as text.
  VORN_EXPORT fmt::Result debug(fmt::Formatter& f) const;

 private:
  static bool same(Slice<const u8> a, Slice<const u8> b) {
    if (a.len() != b.len()) return false;
    for (usize i = 0; i < a.len(); ++i)
      if (a.as_ptr()[i] != b.as_ptr()[i]) return false;
    return true;
  }
};

struct ParseResult {
  enum class Kind : u8 { Valid, ShortcutToInf, ShortcutToZero, Invalid };
  Kind kind;
  // Meaningful only for Valid.
  Decimal decimal;

  static ParseResult valid(Decimal d) { return {Kind::Valid, d}; }
  static ParseResult shortcut_to_inf() { return {Kind::ShortcutToInf, {}}; }
  static ParseResult shortcut_to_zero() { return {Kind::ShortcutToZero, {}}; }
  static ParseResult invalid() { return {Kind::Invalid, {}}; }
};

namespace detail {

VORN_INLINE bool is_digit(u8 c) { return static_cast<u8>(c - '0') < 10; }

// Whether all eight bytes of `word` are ASCII digits.
VORN_INLINE bool eight_digits(u64 word) {
  return ((word & 0xF0F0F0F0F0F0F0F0ull) | (((word + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) >> 4)) ==
         0x3333333333333333ull;
}

// The end of the run of digits that starts at `i`; eight bytes at a time
// where the text is long enough.
VORN_INLINE usize eat_digits(const u8* p, usize i, usize n) {
  while (n - i >= 8) {
    u64 word;
    __builtin_memcpy(&word, p + i, 8);
    if (!eight_digits(word)) break;
    i += 8;
  }
  while (i < n && is_digit(p[i])) ++i;
  return i;
}

}  // namespace detail

// Decimal value of at most 17 digits (no overflow checks), four at a time.
VORN_INLINE u64 from_str_unchecked(Slice<const u8> digits) {
  const u8* p = digits.as_ptr();
  usize n = digits.len();
  u64 result = 0;
  usize i = 0;
  for (; i + 4 <= n; i += 4)
    result = result * 10000 + static_cast<u64>((p[i] - '0') * 1000 + (p[i + 1] - '0') * 100 +
                                               (p[i + 2] - '0') * 10 + (p[i + 3] - '0'));
  for (; i < n; ++i) result = result * 10 + static_cast<u64>(p[i] - '0');
  return result;
}

VORN_EXPORT ParseResult parse_decimal(str s);

}  // namespace vesh::num::dec2flt::parse
