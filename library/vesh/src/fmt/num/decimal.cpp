// Decimal text of integer magnitudes: the plain form, on the digit loops the
// inline paths share, and the scientific forms.

#include "vesh/fmt/num/decimal.hpp"

#include <cstring>

#include "vesh/num/flt2dec/formatted.hpp"

namespace vesh::fmt::num {

namespace {

template <class U>
VORN_INLINE Result fmt_decimal(U magnitude, bool is_nonnegative, Formatter& f) {
  char buf[digits::DECIMAL_MAX];
  char* end = buf + sizeof buf;
  char* start = digits::decimal(magnitude, end);
  return f.pad_integral(is_nonnegative, str(), str(start, static_cast<usize>(end - start)));
}

template <class U>
usize decimal_len(U n) {
  usize len = 1;
  while (n >= 10) {
    n /= 10;
    ++len;
  }
  return len;
}

template <class U>
Result fmt_exp(U n, bool is_nonnegative, bool upper, Formatter& f) {
  // Powers of ten dropped from n; they go into the exponent.
  usize removed = 0;
  while (n % 10 == 0 && n >= 10) {
    n /= 10;
    ++removed;
  }

  // Zeros asked for by the precision beyond the digits n has.
  usize added = 0;
  if (f.precision().is_some()) {
    usize p = *f.precision();
    usize d = decimal_len(n) - 1;
    if (p > d) {
      added = p - d;
    } else if (d > p) {
      // Only the first dropped digit decides the rounding: those dropped
      // before it only lower the value, and n has no trailing zeros, so a
      // first dropped digit of 5 is always at or above the half.
      for (usize s = d - p; s > 1; --s) {
        n /= 10;
        ++removed;
      }
      unsigned r = static_cast<unsigned>(n % 10);
      n /= 10;
      ++removed;
      if (r >= 5) {
        ++n;
        // 9.99 rounds to 10.0: keep p + 1 digits.
        if (decimal_len(n) > p + 1) {
          n /= 10;
          ++removed;
        }
      }
    }
  }

  // The mantissa: 39 digits and the point, filled from the end.
  char mantissa[40];
  char* end = mantissa + sizeof mantissa;
  char* cur = end;
  usize fraction_digits = 0;
  while (n >= 100) {
    cur -= 2;
    std::memcpy(cur, DEC_DIGITS_LUT + 2 * static_cast<unsigned>(n % 100), 2);
    n /= 100;
    fraction_digits += 2;
  }
  unsigned rest = static_cast<unsigned>(n);
  if (rest >= 10) {
    *--cur = static_cast<char>('0' + rest % 10);
    rest /= 10;
    ++fraction_digits;
  }
  if (fraction_digits > 0 || added > 0) *--cur = '.';
  *--cur = static_cast<char>('0' + rest);

  // The exponent never exceeds 38, the digits after the first of 2^128 - 1.
  usize exponent = removed + fraction_digits;
  char exp_text[3];
  exp_text[0] = upper ? 'E' : 'e';
  usize exp_len;
  if (exponent < 10) {
    exp_text[1] = static_cast<char>('0' + exponent);
    exp_len = 2;
  } else {
    std::memcpy(exp_text + 1, DEC_DIGITS_LUT + 2 * exponent, 2);
    exp_len = 3;
  }

  str sign = !is_nonnegative ? str("-", 1) : f.sign_plus() ? str("+", 1) : str();
  const vesh::num::flt2dec::Part parts[] = {
      vesh::num::flt2dec::Part::copy(str(cur, static_cast<usize>(end - cur))),
      vesh::num::flt2dec::Part::zero(added),
      vesh::num::flt2dec::Part::copy(str(exp_text, exp_len)),
  };
  return f.pad_formatted_parts(vesh::num::flt2dec::Formatted{sign, parts});
}

}  // namespace

Result fmt_u16(u16 magnitude, bool is_nonnegative, Formatter& f) {
  return fmt_decimal(u32{magnitude}, is_nonnegative, f);
}

Result fmt_u64(u64 magnitude, bool is_nonnegative, Formatter& f) {
  return fmt_decimal(magnitude, is_nonnegative, f);
}

Result fmt_u128(u128 magnitude, bool is_nonnegative, Formatter& f) {
  return fmt_decimal(magnitude, is_nonnegative, f);
}

Result exp_u64(u64 magnitude, bool is_nonnegative, bool upper, Formatter& f) {
  return fmt_exp(magnitude, is_nonnegative, upper, f);
}

Result exp_u128(u128 magnitude, bool is_nonnegative, bool upper, Formatter& f) {
  return fmt_exp(magnitude, is_nonnegative, upper, f);
}

}  // namespace vesh::fmt::num
