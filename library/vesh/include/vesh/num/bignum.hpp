// Fixed-size unsigned big integers for exact float conversion: `Big32x40`
// (40 digits of 32 bits, 1280 bits) and the small `tests::Big8x3` that
// exercises the same operations with 8-bit digits.
//
//   using vesh::num::bignum::Big32x40;
//   Big32x40 x = Big32x40::from_u64(1'000'000'007);
//   x.mul_pow5(20).mul_pow2(3);          // x * 5^20 * 2^3, in place
//   x.div_rem_small(10);                 // divides by 10, returns the remainder
//   x.bit_length();                      // the position of the top set bit, plus one
//
// Nothing allocates: the digits live in the value, little-endian; digits at
// or above `size()` are zero. Growing beyond the last digit panics (index out
// of bounds), as does subtracting a larger value ("assertion failed:
// noborrow").
#pragma once

#include <compare>
#include <type_traits>
#include <utility>

#include "vesh/config.hpp"
#include "vesh/str_/fmt_decl.hpp"
#include "vesh/panicking.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"

namespace vesh::num::bignum {

// Double-width arithmetic on one digit type: the building blocks of every
// big-integer operation.
template <class D>
struct FullOps;

namespace detail {
template <class D, class W>
struct FullOpsOf {
  static constexpr usize BITS = sizeof(D) * 8;
  // a + b + carry: (carry out, sum).
  static constexpr std::pair<bool, D> full_add(D a, D b, bool carry) {
    W v = W(a) + W(b) + W(carry);
    return {(v >> BITS) != 0, static_cast<D>(v)};
  }
  // a * b + carry: (high digit, low digit).
  static constexpr std::pair<D, D> full_mul(D a, D b, D carry) {
    W v = W(a) * W(b) + W(carry);
    return {static_cast<D>(v >> BITS), static_cast<D>(v)};
  }
  // a * b + c + carry: (high digit, low digit); never overflows two digits.
  static constexpr std::pair<D, D> full_mul_add(D a, D b, D c, D carry) {
    W v = W(a) * W(b) + W(c) + W(carry);
    return {static_cast<D>(v >> BITS), static_cast<D>(v)};
  }
  // The two-digit value borrow:a divided by b (borrow < b): (quotient, remainder).
  static constexpr std::pair<D, D> full_div_rem(D a, D b, D borrow) {
    W lhs = (W(borrow) << BITS) | W(a);
    return {static_cast<D>(lhs / b), static_cast<D>(lhs % b)};
  }
};
}  // namespace detail

template <>
struct FullOps<u8> : detail::FullOpsOf<u8, u16> {};
template <>
struct FullOps<u16> : detail::FullOpsOf<u16, u32> {};
template <>
struct FullOps<u32> : detail::FullOpsOf<u32, u64> {};

namespace detail {
// "assertion failed: digits < {n}", for mul_pow2 beyond the last digit.
[[noreturn]] VORN_EXPORT VORN_COLD void digits_overflow(usize n, panic::Location loc);
// The Debug text of digits[0..n] (least significant first), each lower
// digit padded to `width` hexadecimal digits.
VORN_EXPORT fmt::Result debug_digits(fmt::Formatter& f, const u64* digits, usize n, usize width);
// The largest power of five that fits one digit, and its exponent.
template <class D>
constexpr std::pair<D, usize> largest_pow5() {
  u64 p = 1;
  usize e = 0;
  while (p * 5 <= static_cast<u64>(static_cast<D>(~D(0)))) {
    p *= 5;
    ++e;
  }
  return {static_cast<D>(p), e};
}
}  // namespace detail

template <class D, usize N>
class BigNum {
 public:
  using Digit = D;
  using Ops = FullOps<D>;
  static constexpr usize DIGIT_BITS = sizeof(D) * 8;
  static constexpr usize CAPACITY = N;

  // Zero.
  constexpr BigNum() : size_(1), base_{} {}

  static constexpr BigNum from_small(D v) {
    BigNum x;
    x.base_[0] = v;
    return x;
  }
  static constexpr BigNum from_u64(u64 v) {
    BigNum x;
    usize sz = 0;
    while (v > 0) {
      x.base_[sz++] = static_cast<D>(v);
      v = DIGIT_BITS >= 64 ? 0 : v >> (DIGIT_BITS % 64);
    }
    x.size_ = sz > 0 ? sz : 1;
    return x;
  }

  // The digits in use, least significant first; the top ones may be zero.
  constexpr Slice<const D> digits() const { return Slice<const D>(base_, size_); }
  constexpr usize size() const { return size_; }

  constexpr bool get_bit(usize i) const {
    return ((base_[i / DIGIT_BITS] >> (i % DIGIT_BITS)) & 1) != 0;
  }
  // From the top: the digits in use usually end in a non-zero one, while
  // scaled values often begin with many zero digits.
  constexpr bool is_zero() const {
    for (usize i = size_; i > 0; --i)
      if (base_[i - 1] != 0) return false;
    return true;
  }
  // The position of the highest set bit plus one; 0 for zero.
  constexpr usize bit_length() const {
    usize i = size_;
    while (i > 0 && base_[i - 1] == 0) --i;
    if (i == 0) return 0;
    unsigned top = static_cast<unsigned>(base_[i - 1]);
    return (i - 1) * DIGIT_BITS + (32 - static_cast<usize>(__builtin_clz(top)));
  }

  VORN_INLINE BigNum& add(const BigNum& other, panic::Location loc = panic::Location::caller()) {
    usize sz = size_ > other.size_ ? size_ : other.size_;
    bool carry = false;
    usize i = 0;
    if constexpr (PAIRS) {
      // Two 32-bit digits at a time as one 64-bit word: half the carry chain.
      for (; i + 2 <= sz; i += 2) {
        u64 a = pair_at(base_, i), b = pair_at(other.base_, i), v;
        bool c1 = __builtin_add_overflow(a, b, &v);
        bool c2 = __builtin_add_overflow(v, u64(carry), &v);
        set_pair(base_, i, v);
        carry = c1 || c2;
      }
    }
    for (; i < sz; ++i) {
      auto [c, v] = Ops::full_add(base_[i], other.base_[i], carry);
      base_[i] = v;
      carry = c;
    }
    if (carry) {
      at(sz, loc) = 1;
      ++sz;
    }
    size_ = sz;
    return *this;
  }

  VORN_INLINE BigNum& add_small(D other, panic::Location loc = panic::Location::caller()) {
    auto [c, v] = Ops::full_add(base_[0], other, false);
    base_[0] = v;
    usize i = 1;
    bool carry = c;
    while (carry) {
      auto [c2, v2] = Ops::full_add(at(i, loc), 0, true);
      base_[i] = v2;
      carry = c2;
      ++i;
    }
    if (i > size_) size_ = i;
    return *this;
  }

  // Subtracts `other`, which must not exceed this value.
  VORN_INLINE BigNum& sub(const BigNum& other, panic::Location loc = panic::Location::caller()) {
    usize sz = size_ > other.size_ ? size_ : other.size_;
    bool noborrow = true;
    usize i = 0;
    if constexpr (PAIRS) {
      for (; i + 2 <= sz; i += 2) {
        u64 a = pair_at(base_, i), b = pair_at(other.base_, i), v;
        bool b1 = __builtin_sub_overflow(a, b, &v);
        bool b2 = __builtin_sub_overflow(v, u64(!noborrow), &v);
        set_pair(base_, i, v);
        noborrow = !(b1 || b2);
      }
    }
    for (; i < sz; ++i) {
      auto [c, v] = Ops::full_add(base_[i], static_cast<D>(~other.base_[i]), noborrow);
      base_[i] = v;
      noborrow = c;
    }
    if (VORN_UNLIKELY(!noborrow)) panicking::panic("assertion failed: noborrow", loc);
    size_ = sz;
    return *this;
  }

  VORN_INLINE BigNum& mul_small(D other, panic::Location loc = panic::Location::caller()) {
    usize sz = size_;
    D carry = 0;
    usize i = 0;
    if constexpr (PAIRS) {
      // Two digits at a time: the 128-bit products do not wait for each
      // other, only the carry does.
      u64 wide_carry = 0;
      for (; i + 2 <= sz; i += 2) {
        u128 v = static_cast<u128>(pair_at(base_, i)) * other + wide_carry;
        set_pair(base_, i, static_cast<u64>(v));
        wide_carry = static_cast<u64>(v >> 64);
      }
      carry = static_cast<D>(wide_carry);
    }
    for (; i < sz; ++i) {
      auto [c, v] = Ops::full_mul(base_[i], other, carry);
      base_[i] = v;
      carry = c;
    }
    if (carry > 0) {
      at(sz, loc) = carry;
      ++sz;
    }
    size_ = sz;
    return *this;
  }

  BigNum& mul_pow2(usize bits, panic::Location loc = panic::Location::caller()) {
    usize digits = bits / DIGIT_BITS;
    usize rest = bits % DIGIT_BITS;
    if (VORN_UNLIKELY(digits >= N)) detail::digits_overflow(N, loc);
    // Whole digits first, from the top so nothing is overwritten early.
    for (usize i = size_; i > 0; --i) at(i - 1 + digits, loc) = base_[i - 1];
    for (usize i = 0; i < digits; ++i) base_[i] = 0;
    usize sz = size_ + digits;
    if (rest > 0) {
      usize last = sz;
      D overflow = static_cast<D>(base_[last - 1] >> (DIGIT_BITS - rest));
      if (overflow > 0) {
        at(last, loc) = overflow;
        ++sz;
      }
      for (usize i = last - 1; i > digits; --i)
        base_[i] = static_cast<D>((base_[i] << rest) | (base_[i - 1] >> (DIGIT_BITS - rest)));
      base_[digits] = static_cast<D>(base_[digits] << rest);
    }
    size_ = sz;
    return *this;
  }

  BigNum& mul_pow5(usize e, panic::Location loc = panic::Location::caller()) {
    if constexpr (PAIRS) {
      // 5^27 fits 64 bits: one pass does the work of two.
      constexpr u64 POW5_27 = 7450580596923828125ull;
      for (; e >= 27; e -= 27) {
        u64 carry = 0;
        for (usize i = 0; i < size_; ++i) {
          u128 v = static_cast<u128>(base_[i]) * POW5_27 + carry;
          base_[i] = static_cast<D>(v);
          carry = static_cast<u64>(v >> 32);
        }
        for (; carry > 0; carry >>= 32) at(size_++, loc) = static_cast<D>(carry);
      }
    }
    constexpr auto LARGEST = detail::largest_pow5<D>();
    while (e >= LARGEST.second) {
      mul_small(LARGEST.first, loc);
      e -= LARGEST.second;
    }
    D rest = 1;
    for (usize i = 0; i < e; ++i) rest = static_cast<D>(rest * 5);
    return mul_small(rest, loc);
  }

  // Multiplies by the number whose digits (least significant first) are
  // `other`.
  BigNum& mul_digits(Slice<const D> other, panic::Location loc = panic::Location::caller()) {
    // Only the digits the product can reach are cleared and copied back.
    usize reach = size_ + other.len() < N ? size_ + other.len() : N;
    D ret[N];
    for (usize i = 0; i < reach; ++i) ret[i] = 0;
    usize retsz;
    // The shorter operand is the outer loop: fewer carries leave it.
    if (size_ < other.len())
      retsz = mul_inner(ret, Slice<const D>(base_, size_), other, loc);
    else
      retsz = mul_inner(ret, other, Slice<const D>(base_, size_), loc);
    for (usize i = 0; i < retsz; ++i) base_[i] = ret[i];
    for (usize i = retsz; i < size_; ++i) base_[i] = 0;
    size_ = retsz > 0 ? retsz : 1;
    return *this;
  }

  // Divides by `other` in place and returns the remainder.
  D div_rem_small(D other, panic::Location loc = panic::Location::caller()) {
    if (VORN_UNLIKELY(other == 0)) panicking::panic("assertion failed: other > 0", loc);
    D borrow = 0;
    for (usize i = size_; i > 0; --i) {
      auto [q, r] = Ops::full_div_rem(base_[i - 1], other, borrow);
      base_[i - 1] = q;
      borrow = r;
    }
    return borrow;
  }

  // div_rem_small by a divisor known while compiling: the same quotient and
  // remainder, with the divisions turned into multiplications.
  template <D Divisor>
    requires(Divisor > 0)
  D div_rem_small_by() {
    using W = decltype(u64{} + D{});
    D borrow = 0;
    for (usize i = size_; i > 0; --i) {
      W lhs = (static_cast<W>(borrow) << DIGIT_BITS) | base_[i - 1];
      base_[i - 1] = static_cast<D>(lhs / Divisor);
      borrow = static_cast<D>(lhs % Divisor);
    }
    return borrow;
  }

  // Binary long division: q = this / d, r = this % d.
  void div_rem(const BigNum& d, BigNum& q, BigNum& r, panic::Location loc = panic::Location::caller()) const {
    if (VORN_UNLIKELY(d.is_zero())) panicking::panic("assertion failed: !d.is_zero()", loc);
    q = BigNum();
    r = BigNum();
    bool q_is_zero = true;
    for (usize i = bit_length(); i > 0; --i) {
      usize bit = i - 1;
      r.mul_pow2(1, loc);
      r.base_[0] = static_cast<D>(r.base_[0] | D(get_bit(bit)));
      if (r >= d) {
        r.sub(d, loc);
        usize digit = bit / DIGIT_BITS;
        q.base_[digit] = static_cast<D>(q.base_[digit] | (D(1) << (bit % DIGIT_BITS)));
        if (q_is_zero) {
          q.size_ = digit + 1;
          q_is_zero = false;
        }
      }
    }
  }

  friend constexpr bool operator==(const BigNum& a, const BigNum& b) { return (a <=> b) == 0; }
  friend constexpr std::strong_ordering operator<=>(const BigNum& a, const BigNum& b) {
    usize sz = a.size_ > b.size_ ? a.size_ : b.size_;
    for (usize i = sz; i > 0; --i)
      if (a.base_[i - 1] != b.base_[i - 1]) return a.base_[i - 1] <=> b.base_[i - 1];
    return std::strong_ordering::equal;
  }

  // "0x" and the top digit in hexadecimal, then "_" and each lower digit
  // zero-padded to its full width: 0x1_00000000.
  fmt::Result debug(fmt::Formatter& f) const {
    u64 digits[N];
    usize sz = size_ > 0 ? size_ : 1;
    for (usize i = 0; i < sz; ++i) digits[i] = base_[i];
    return detail::debug_digits(f, digits, sz, DIGIT_BITS / 4);
  }

 private:
  // Whether add and sub work on pairs of 32-bit digits as 64-bit words.
  static constexpr bool PAIRS = sizeof(D) == 4;
  VORN_INLINE static u64 pair_at(const D* base, usize i) { return u64(base[i]) | (u64(base[i + 1]) << 32); }
  VORN_INLINE static void set_pair(D* base, usize i, u64 v) {
    base[i] = static_cast<D>(v);
    base[i + 1] = static_cast<D>(v >> 32);
  }

  // Digit i, or the index-out-of-bounds panic past the last digit.
  VORN_INLINE D& at(usize i, panic::Location loc) {
    if (VORN_UNLIKELY(i >= N)) panicking::panic_bounds_check(i, N, loc);
    return base_[i];
  }

  static usize mul_inner(D (&ret)[N], Slice<const D> aa, Slice<const D> bb, panic::Location loc) {
    usize retsz = 0;
    for (usize i = 0; i < aa.len(); ++i) {
      D a = aa.as_ptr()[i];
      if (a == 0) continue;
      usize sz = bb.len();
      D carry = 0;
      for (usize j = 0; j < bb.len(); ++j) {
        if (VORN_UNLIKELY(i + j >= N)) panicking::panic_bounds_check(i + j, N, loc);
        auto [c, v] = Ops::full_mul_add(a, bb.as_ptr()[j], ret[i + j], carry);
        ret[i + j] = v;
        carry = c;
      }
      if (carry > 0) {
        if (VORN_UNLIKELY(i + sz >= N)) panicking::panic_bounds_check(i + sz, N, loc);
        ret[i + sz] = carry;
        ++sz;
      }
      if (retsz < i + sz) retsz = i + sz;
    }
    return retsz;
  }

  usize size_;
  D base_[N];
};

// 1280 bits: enough for every step of exact float formatting.
using Big32x40 = BigNum<u32, 40>;

namespace tests {
// Three 8-bit digits: small enough that every overflow path is reachable.
using Big8x3 = BigNum<u8, 3>;
}  // namespace tests

}  // namespace vesh::num::bignum
