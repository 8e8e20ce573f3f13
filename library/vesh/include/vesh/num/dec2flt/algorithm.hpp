// Arithmetic steps of float parsing: the 64-bit power of ten, and the exact
// ratio that decides the last bit.
//
//   Fp p = power_of_ten(-3);                // 10^-3 to 64 bits
//   Big32x40 x = digits_to_big("15", {}), y = Big32x40::from_small(1);
//   make_ratio(x, y, -1, -2);               // x / y = 15 x 10^-1 / 2^-2, with powers of two cancelled
#pragma once

#include "vesh/config.hpp"
#include "vesh/num/bignum.hpp"
#include "vesh/num/dec2flt/table.hpp"
#include "vesh/num/diy_float.hpp"
#include "vesh/panicking.hpp"
#include "vesh/primitives.hpp"

namespace vesh::num::dec2flt::algorithm {

using diy_float::Fp;

// 10^e for e from -305 to 305 (a larger e is an index failure).
inline Fp power_of_ten(i16 e, panic::Location loc = panic::Location::caller()) {
  if (VORN_UNLIKELY(e < table::MIN_E)) panicking::panic("assertion failed: e >= table::MIN_E", loc);
  usize i = static_cast<usize>(e - table::MIN_E);
  if (VORN_UNLIKELY(i >= table::POWERS_LEN)) panicking::panic_bounds_check(i, table::POWERS_LEN, loc);
  return Fp{table::POWERS[i].f, table::POWERS[i].e};
}

// Scales x (holding a decimal significand f) and y (holding 1) so that
// x / y = f x 10^e / 2^k exactly, leaving out the powers of two they share.
template <class Big>
void make_ratio(Big& x, Big& y, i64 e, i64 k) {
  usize a = static_cast<usize>(e < 0 ? -e : e);
  usize b = static_cast<usize>(k < 0 ? -k : k);
  usize c = a < b ? a : b;
  if (e >= 0) {
    if (k >= 0) {
      // x = f 5^a 2^a, y = 2^b
      x.mul_pow5(a).mul_pow2(a - c);
      y.mul_pow2(b - c);
    } else {
      // x = f 5^a 2^a 2^b, y = 1
      x.mul_pow5(a).mul_pow2(a + b);
    }
  } else {
    if (k >= 0) {
      // x = f, y = 5^a 2^a 2^b
      y.mul_pow5(a).mul_pow2(a + b);
    } else {
      // x = f 2^b, y = 5^a 2^a
      x.mul_pow2(b - c);
      y.mul_pow5(a).mul_pow2(a - c);
    }
  }
}

}  // namespace vesh::num::dec2flt::algorithm
