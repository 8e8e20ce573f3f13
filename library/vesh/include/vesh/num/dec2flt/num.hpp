// Big-integer helpers of float parsing.
//
//   Big32x40 x = digits_to_big(integral, fractional);   // the digits as one integer
//   get_bits(x, 3, 10);                                  // bits 3 to 9, as a u64
//   compare_with_half_ulp(x, 4);                         // bits below 4 against 2^3
//
// The templates take any `bignum::BigNum`; Big32x40 is the default.
#pragma once

#include <compare>

#include "vesh/config.hpp"
#include "vesh/num/bignum.hpp"
#include "vesh/num/dec2flt/parse.hpp"
#include "vesh/panicking.hpp"
#include "vesh/primitives.hpp"

namespace vesh::num::dec2flt::num {

using bignum::Big32x40;
using parse::from_str_unchecked;

// The bits of f below `ones_place` against half of 2^ones_place.
template <class Big>
std::strong_ordering compare_with_half_ulp(const Big& f, usize ones_place) {
  if (ones_place == 0) return std::strong_ordering::less;
  usize half_bit = ones_place - 1;
  if (!f.get_bit(half_bit)) return std::strong_ordering::less;
  for (usize i = 0; i < half_bit; ++i)
    if (f.get_bit(i)) return std::strong_ordering::greater;
  return std::strong_ordering::equal;
}

// The digits of both runs, in order, as one integer.
template <class Big = Big32x40>
Big digits_to_big(Slice<const u8> integral, Slice<const u8> fractional) {
  Big f;
  for (u8 c : integral) {
    f.mul_small(10);
    f.add_small(static_cast<typename Big::Digit>(c - '0'));
  }
  for (u8 c : fractional) {
    f.mul_small(10);
    f.add_small(static_cast<typename Big::Digit>(c - '0'));
  }
  return f;
}

// The value of a big integer below 2^64.
template <class Big>
u64 to_u64(const Big& x, panic::Location loc = panic::Location::caller()) {
  if (VORN_UNLIKELY(x.bit_length() >= 64)) panicking::panic("assertion failed: x.bit_length() < 64", loc);
  Slice<const typename Big::Digit> d = x.digits();
  u64 v = 0;
  for (usize i = d.len(); i > 0; --i) v = (Big::DIGIT_BITS >= 64 ? 0 : v << (Big::DIGIT_BITS % 64)) | d.as_ptr()[i - 1];
  return v;
}

// Bits `start` (inclusive) to `end` (exclusive), the highest first.
template <class Big>
u64 get_bits(const Big& x, usize start, usize end, panic::Location loc = panic::Location::caller()) {
  if (VORN_UNLIKELY(end - start > 64)) panicking::panic("assertion failed: end - start <= 64", loc);
  u64 result = 0;
  for (usize i = end; i > start; --i) result = (result << 1) | u64(x.get_bit(i - 1));
  return result;
}

}  // namespace vesh::num::dec2flt::num
