// Decimal digits of integers, four at a time through the digit-pair table.

#include "vesh/fmt/num.hpp"

#include <cstring>

namespace vesh::fmt::num {

// The two digits of v, for v from 0 to 99, start at index 2 * v: 42 is at 84 and 85. There is no
// terminating zero.
const char DEC_DIGITS_LUT[200] = {
    '0', '0', '0', '1', '0', '2', '0', '3', '0', '4', '0', '5', '0', '6', '0', '7', '0', '8', '0', '9',
    '1', '0', '1', '1', '1', '2', '1', '3', '1', '4', '1', '5', '1', '6', '1', '7', '1', '8', '1', '9',
    '2', '0', '2', '1', '2', '2', '2', '3', '2', '4', '2', '5', '2', '6', '2', '7', '2', '8', '2', '9',
    '3', '0', '3', '1', '3', '2', '3', '3', '3', '4', '3', '5', '3', '6', '3', '7', '3', '8', '3', '9',
    '4', '0', '4', '1', '4', '2', '4', '3', '4', '4', '4', '5', '4', '6', '4', '7', '4', '8', '4', '9',
    '5', '0', '5', '1', '5', '2', '5', '3', '5', '4', '5', '5', '5', '6', '5', '7', '5', '8', '5', '9',
    '6', '0', '6', '1', '6', '2', '6', '3', '6', '4', '6', '5', '6', '6', '6', '7', '6', '8', '6', '9',
    '7', '0', '7', '1', '7', '2', '7', '3', '7', '4', '7', '5', '7', '6', '7', '7', '7', '8', '7', '9',
    '8', '0', '8', '1', '8', '2', '8', '3', '8', '4', '8', '5', '8', '6', '8', '7', '8', '8', '8', '9',
    '9', '0', '9', '1', '9', '2', '9', '3', '9', '4', '9', '5', '9', '6', '9', '7', '9', '8', '9', '9',
};

namespace {

// Fills `buf` from the end with the digits of n and returns the first used
// position.
template <class U>
usize decimal_digits(U n, char* buf, usize end) {
  usize pos = end;
  // Each round takes the low four digits as two pairs, inner zeros included. For 1234567 it writes
  // "4567" and leaves 123, from which the code below writes "23" and then "1".
  while (n >= 10000) {
    unsigned rem = static_cast<unsigned>(n % 10000);
    n /= 10000;
    pos -= 4;
    std::memcpy(buf + pos, DEC_DIGITS_LUT + 2 * (rem / 100), 2);
    std::memcpy(buf + pos + 2, DEC_DIGITS_LUT + 2 * (rem % 100), 2);
  }
  // At most 9999 is left, so the narrowing loses nothing even for a 128-bit value.
  unsigned rest = static_cast<unsigned>(n);
  if (rest >= 100) {
    pos -= 2;
    std::memcpy(buf + pos, DEC_DIGITS_LUT + 2 * (rest % 100), 2);
    rest /= 100;
  }
  // A single leading digit is written alone, as a pair would put a zero before it. This branch
  // also turns a value of 0 into "0", so the text is never empty.
  if (rest < 10) {
    buf[--pos] = static_cast<char>('0' + rest);
  } else {
    pos -= 2;
    std::memcpy(buf + pos, DEC_DIGITS_LUT + 2 * rest, 2);
  }
  return pos;
}

}  // namespace

Result fmt_u64(u64 magnitude, bool is_nonnegative, Formatter& f) {
  // A u64 needs at most 20 of these bytes.
  char buf[39];
  usize pos = decimal_digits(magnitude, buf, sizeof buf);
  // The digits sit at the end of the buffer, so the text runs from pos to its end; the sign
  // travels separately as is_nonnegative.
  return f.pad_integral(is_nonnegative, "", str(buf + pos, sizeof buf - pos));
}

Result fmt_u128(u128 magnitude, bool is_nonnegative, Formatter& f) {
  // 2^128 - 1 has 39 digits, so the largest value fills the buffer exactly.
  char buf[39];
  usize pos = decimal_digits(magnitude, buf, sizeof buf);
  return f.pad_integral(is_nonnegative, "", str(buf + pos, sizeof buf - pos));
}

}  // namespace vesh::fmt::num
