/*
 * Checks big-integer arithmetic on three 8-bit digits, small enough that a u32 holds the same
 * value and plain operators give the expected answer. The forty-digit type then takes values no
 * built-in integer can hold, where two routes to one number are compared. Operations such as add
 * and mul_pow5 change the number in place and return it, so calls chain. Outgrowing the digits or
 * breaking a precondition panics, and the message is compared in full.
 */
#include "vesh/num/bignum.hpp"

#include <gtest/gtest.h>

#include <string>

#include "panic_message.hpp"
#include "test_sink.hpp"

using namespace vesh;
using num::bignum::Big32x40;
using num::bignum::FullOps;
using num::bignum::tests::Big8x3;

namespace {

template <class Big>
std::string debug(const Big& x) {
  return test_support::format_with<fmt::Debug>(x, [](fmt::Formatter&) {});
}

// The value of a Big8x3, which always fits 32 bits.
u32 value(const Big8x3& x) {
  u32 v = 0;
  // The lowest digit is stored first, so the loop starts at the top: {0x56, 0x34, 0x12} gives
  // 0x123456. Indexing with i - 1 lets the unsigned i stop at 0 without wrapping.
  for (usize i = x.digits().len(); i > 0; --i) v = (v << 8) | x.digits().as_ptr()[i - 1];
  return v;
}

}  // namespace

TEST(FullOps, CarriesAndRemainders) {
  // The carry comes first in the pair: 200 + 100 + 1 = 301 = 256 + 45.
  EXPECT_EQ(FullOps<u8>::full_add(200, 100, true), (std::pair<bool, u8>{true, 45}));
  EXPECT_EQ(FullOps<u8>::full_mul(200, 100, 7), (std::pair<u8, u8>{78, 39}));       // 20007
  // The largest inputs still fit two digits: 255 x 255 + 255 + 255 = 65535.
  EXPECT_EQ(FullOps<u8>::full_mul_add(255, 255, 255, 255), (std::pair<u8, u8>{255, 255}));
  EXPECT_EQ(FullOps<u32>::full_div_rem(0, 10, 3), (std::pair<u32, u32>{1288490188, 8}));  // 3 x 2^32 / 10
}

// Each operation on three 8-bit digits against plain arithmetic, with the
// carries between digits and out of the top one.
TEST(Big8x3, OperationsAgreeWithIntegers) {
  EXPECT_EQ(value(Big8x3::from_u64(0x123456)), 0x123456u);
  EXPECT_EQ(value(Big8x3::from_small(0xff).add_small(1)), 0x100u);
  EXPECT_EQ(value(Big8x3::from_u64(0xffff).add(Big8x3::from_small(1))), 0x10000u);
  EXPECT_EQ(value(Big8x3::from_u64(0x10000).sub(Big8x3::from_small(1))), 0xffffu);
  EXPECT_EQ(value(Big8x3::from_u64(0x1234).mul_small(0x56)), 0x1234u * 0x56);
  // Nine bits are one whole digit plus one bit, so the top bit of 0x81 crosses a digit boundary:
  // 0x10200.
  EXPECT_EQ(value(Big8x3::from_small(0x81).mul_pow2(9)), 0x81u << 9);
  EXPECT_EQ(value(Big8x3::from_small(3).mul_pow5(7)), 3u * 78125);
  const u8 other[] = {0x34, 0x12};
  EXPECT_EQ(value(Big8x3::from_small(0xab).mul_digits(other)), 0xabu * 0x1234);
  Big8x3 x = Big8x3::from_u64(0x123456);
  // The remainder, 71, is returned and the quotient, 10025, replaces x, so x is read only after
  // this call.
  EXPECT_EQ(x.div_rem_small(0x77), 0x123456u % 0x77);
  EXPECT_EQ(value(x), 0x123456u / 0x77);
  Big8x3 q, r;
  Big8x3::from_u64(0xfedcba).div_rem(Big8x3::from_u64(0x1234), q, r);
  EXPECT_EQ(value(q), 0xfedcbau / 0x1234);
  EXPECT_EQ(value(r), 0xfedcbau % 0x1234);
}

TEST(Big8x3, QueriesAndOrder) {
  Big8x3 x = Big8x3::from_u64(0x10203);
  EXPECT_EQ(x.bit_length(), 17u);
  EXPECT_EQ(Big8x3().bit_length(), 0u);
  EXPECT_TRUE(x.get_bit(16));
  EXPECT_FALSE(x.get_bit(15));
  EXPECT_TRUE(Big8x3().is_zero());
  // A zero top digit left by a subtraction does not disturb the order.
  Big8x3 y = Big8x3::from_u64(0x10000).sub(Big8x3::from_u64(0xffff));
  EXPECT_EQ(y, Big8x3::from_small(1));
  EXPECT_LT(y, Big8x3::from_small(2));
  EXPECT_GT(x, Big8x3::from_u64(0xffff));
}

TEST(Big8x3, OverflowAndMisusePanic) {
  using test_support::panic_message;
  // The carry runs through all three full digits and would need a fourth, at index 3.
  EXPECT_EQ(panic_message([] { Big8x3::from_u64(0xffffff).add_small(1); }),
            "index out of bounds: the len is 3 but the index is 3");
  EXPECT_EQ(panic_message([] { Big8x3::from_u64(0x800000).mul_small(2); }),
            "index out of bounds: the len is 3 but the index is 3");
  EXPECT_EQ(panic_message([] { Big8x3::from_small(1).sub(Big8x3::from_small(2)); }), "assertion failed: noborrow");
  // A shift of 24 is three whole digits, which leaves no digit to hold the result.
  EXPECT_EQ(panic_message([] { Big8x3::from_small(1).mul_pow2(24); }), "assertion failed: digits < 3");
  EXPECT_EQ(panic_message([] { Big8x3::from_small(1).div_rem_small(0); }), "assertion failed: other > 0");
  EXPECT_EQ(panic_message([] {
              Big8x3 q, r;
              Big8x3::from_small(1).div_rem(Big8x3(), q, r);
            }),
            "assertion failed: !d.is_zero()");
}

TEST(Big32x40, DebugShowsEveryDigitButTheTopPadded) {
  EXPECT_EQ(debug(Big32x40::from_small(0)), "0x0");
  EXPECT_EQ(debug(Big32x40::from_u64(0x1'0000'00ab)), "0x1_000000ab");
  EXPECT_EQ(debug(Big8x3::from_u64(0x10203)), "0x1_02_03");
}

TEST(Big32x40, LargePowersMultiplyExactly) {
  // 5^100 x 2^100 = 10^100, against 10^100 built by tens.
  Big32x40 a = Big32x40::from_small(1);
  a.mul_pow5(100).mul_pow2(100);
  Big32x40 b = Big32x40::from_small(1);
  for (int i = 0; i < 100; ++i) b.mul_small(10);
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.bit_length(), 333u);  // 10^100 lies between 2^332 and 2^333
  Big32x40 q, r;
  a.div_rem(Big32x40::from_u64(1'000'000'007), q, r);
  // 10^100 mod (10^9 + 7).
  EXPECT_EQ(r, Big32x40::from_u64(226732710));
}
