/*
 * Checks the SipHash hashers against the published 2-4 outputs and an independent reference
 * function. The reference is first compared with the published table and then serves as the
 * measure for 1-3. The messages are prefixes of one buffer, hashed under the fixed keys K0 and K1,
 * and one_shot gives the hash of a message written in a single call. The streaming tests use that
 * result as their yardstick, to show that cuts, integer writes and an early finish do not change
 * the outcome.
 */
#include "vesh/hash/sip.hpp"

#include <gtest/gtest.h>

#include <string>

#include "reference_siphash.hpp"
#include "render.hpp"
#include "vesh/fmt/format_args.hpp"
#include "vesh/fmt/format_string.hpp"

using namespace vesh::literals;
using vesh::u64;
using vesh::u8;
using vesh::usize;
using vesh::hash::sip::SipHasher;
using vesh::hash::sip::SipHasher13;
using vesh::hash::sip::SipHasher24;

namespace {

// The published SipHash-2-4 outputs for the key 00 01 .. 0f and the
// messages 00, 00 01, ..., 00 01 .. 3e (read as little-endian words).
constexpr u64 SIPHASH24_VECTORS[64] = {
    0x726fdb47dd0e0e31ull, 0x74f839c593dc67fdull, 0x0d6c8009d9a94f5aull, 0x85676696d7fb7e2dull,
    0xcf2794e0277187b7ull, 0x18765564cd99a68dull, 0xcbc9466e58fee3ceull, 0xab0200f58b01d137ull,
    0x93f5f5799a932462ull, 0x9e0082df0ba9e4b0ull, 0x7a5dbbc594ddb9f3ull, 0xf4b32f46226bada7ull,
    0x751e8fbc860ee5fbull, 0x14ea5627c0843d90ull, 0xf723ca908e7af2eeull, 0xa129ca6149be45e5ull,
    0x3f2acc7f57c29bdbull, 0x699ae9f52cbe4794ull, 0x4bc1b3f0968dd39cull, 0xbb6dc91da77961bdull,
    0xbed65cf21aa2ee98ull, 0xd0f2cbb02e3b67c7ull, 0x93536795e3a33e88ull, 0xa80c038ccd5ccec8ull,
    0xb8ad50c6f649af94ull, 0xbce192de8a85b8eaull, 0x17d835b85bbb15f3ull, 0x2f2e6163076bcfadull,
    0xde4daaaca71dc9a5ull, 0xa6a2506687956571ull, 0xad87a3535c49ef28ull, 0x32d892fad841c342ull,
    0x7127512f72f27cceull, 0xa7f32346f95978e3ull, 0x12e0b01abb051238ull, 0x15e034d40fa197aeull,
    0x314dffbe0815a3b4ull, 0x027990f029623981ull, 0xcadcd4e59ef40c4dull, 0x9abfd8766a33735cull,
    0x0e3ea96b5304a7d0ull, 0xad0c42d6fc585992ull, 0x187306c89bc215a9ull, 0xd4a60abcf3792b95ull,
    0xf935451de4f21df2ull, 0xa9538f0419755787ull, 0xdb9acddff56ca510ull, 0xd06c98cd5c0975ebull,
    0xe612a3cb9ecba951ull, 0xc766e62cfcadaf96ull, 0xee64435a9752fe72ull, 0xa192d576b245165aull,
    0x0a8787bf8ecb74b2ull, 0x81b3e73d20b49b6full, 0x7fa8220ba3b2eceaull, 0x245731c13ca42499ull,
    0xb78dbfaf3a8d83bdull, 0xea1ad565322a1a0bull, 0x60e61c23a3795013ull, 0x6606d7e446282b93ull,
    0x6ca4ecb15c5f91e1ull, 0x9f626da15c9625f3ull, 0xe51b38608ef25f57ull, 0x958a324ceb064572ull,
};

// The key bytes 00 to 0f as two little-endian words: byte 00 is the lowest of K0 and byte 08 the
// lowest of K1.
constexpr u64 K0 = 0x0706050403020100ull;
constexpr u64 K1 = 0x0f0e0d0c0b0a0908ull;

// Byte i has the value i, so a byte lost, repeated or moved changes the message. prefix does not
// check n, which must not exceed 64, and its slice points into this object, which has to outlive
// it.
struct Message {
  u8 bytes[64];
  Message() {
    for (int i = 0; i < 64; ++i) bytes[i] = static_cast<u8>(i);
  }
  vesh::Slice<const u8> prefix(usize n) const { return vesh::Slice<const u8>(bytes, n); }
};

// Creates a new hasher for each call, so results do not depend on earlier messages.
template <class H>
u64 one_shot(vesh::Slice<const u8> bytes) {
  H h = H::new_with_keys(K0, K1);
  h.write(bytes);
  return h.finish();
}

}  // namespace

// The index n is the length of the message: entry 0 belongs to the empty one and entry 63 to the
// bytes 00 to 3e. SipHasher has to give the same values as SipHasher24.
TEST(SipHash, TwoFourMatchesThePublishedVectors) {
  Message m;
  for (usize n = 0; n < 64; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(one_shot<SipHasher24>(m.prefix(n)), SIPHASH24_VECTORS[n]);
    EXPECT_EQ(one_shot<SipHasher>(m.prefix(n)), SIPHASH24_VECTORS[n]);
    // The reference below is the oracle for SipHash-1-3, so it must agree
    // with the published vectors first.
    EXPECT_EQ((reference::siphash<2, 4>(m.bytes, n, K0, K1)), SIPHASH24_VECTORS[n]);
  }
}

// Lengths 0 to 63 cover each possible remainder of 0 to 7 bytes after the full eight-byte words,
// eight times over.
TEST(SipHash, OneThreeMatchesTheReferenceWithOneAndThreeRounds) {
  Message m;
  for (usize n = 0; n < 64; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(one_shot<SipHasher13>(m.prefix(n)), (reference::siphash<1, 3>(m.bytes, n, K0, K1)));
  }
  // Different rounds give different results: the counts are really used.
  EXPECT_NE(one_shot<SipHasher13>(m.prefix(8)), SIPHASH24_VECTORS[8]);
}

// Every way of cutting a message into three writes gives the one-shot hash.
TEST(SipHash, EverySplitOfAStreamGivesTheOneShotHash) {
  Message m;
  for (usize n = 0; n < 40; ++n) {
    u64 expected = one_shot<SipHasher13>(m.prefix(n));
    // The cuts satisfy a <= b <= n, so empty first, middle and last writes are included. Length 39
    // alone has 40 * 41 / 2 = 820 ways to cut.
    for (usize a = 0; a <= n; ++a) {
      for (usize b = a; b <= n; ++b) {
        SipHasher13 h = SipHasher13::new_with_keys(K0, K1);
        h.write(vesh::Slice<const u8>(m.bytes, a));
        h.write(vesh::Slice<const u8>(m.bytes + a, b - a));
        h.write(vesh::Slice<const u8>(m.bytes + b, n - b));
        // ASSERT_EQ ends the test at the first mismatch; with so many cuts, one mistake could
        // otherwise print thousands of failures.
        ASSERT_EQ(h.finish(), expected) << "length " << n << " split at " << a << " and " << b;
      }
    }
  }
}

// The integer shortcuts write exactly the integer's little-endian bytes,
// whatever is pending before them.
TEST(SipHash, IntegerWritesEqualTheirBytesAtEveryOffset) {
  Message m;
  // All eight bytes differ, so a wrong order or width shows in the hash. The lowest comes first: a
  // width of 4 feeds 11 22 33 44.
  const u64 value = 0x8877665544332211ull;
  u8 value_bytes[8];
  for (int i = 0; i < 8; ++i) value_bytes[i] = static_cast<u8>(value >> (8 * i));
  // Leads of 0 to 16 bytes place the integer at each offset within an eight-byte word, on a
  // boundary and across one. After a lead of 5, for example, a width of 4 fills the word with
  // three bytes and leaves one pending.
  for (usize lead = 0; lead < 17; ++lead) {
    for (usize width : {1, 2, 4, 8}) {
      SCOPED_TRACE(testing::Message() << "lead " << lead << ", width " << width);
      SipHasher24 by_bytes = SipHasher24::new_with_keys(K0, K1);
      by_bytes.write(m.prefix(lead));
      by_bytes.write(vesh::Slice<const u8>(value_bytes, width));
      // Three more bytes after the integer show that it left the right bytes pending for the next
      // write.
      by_bytes.write(m.prefix(3));
      SipHasher24 by_int = SipHasher24::new_with_keys(K0, K1);
      by_int.write(m.prefix(lead));
      switch (width) {
        case 1: by_int.write_u8(static_cast<u8>(value)); break;
        case 2: by_int.write_u16(static_cast<vesh::u16>(value)); break;
        case 4: by_int.write_u32(static_cast<vesh::u32>(value)); break;
        default: by_int.write_u64(value); break;
      }
      by_int.write(m.prefix(3));
      EXPECT_EQ(by_int.finish(), by_bytes.finish());
    }
  }
}

// finish must not alter the hasher. The first 5 bytes end inside a word, and after finish the
// other 20 must join them to give the hash of all 25.
TEST(SipHash, FinishLeavesTheStreamOpen) {
  Message m;
  SipHasher13 h = SipHasher13::new_with_keys(K0, K1);
  h.write(m.prefix(5));
  EXPECT_EQ(h.finish(), one_shot<SipHasher13>(m.prefix(5)));
  h.write(vesh::Slice<const u8>(m.bytes + 5, 20));
  EXPECT_EQ(h.finish(), one_shot<SipHasher13>(m.prefix(25)));
}

TEST(SipHash, NewUsesTheZeroKeys) {
  SipHasher13 a = SipHasher13::new_();
  SipHasher13 b = SipHasher13::new_with_keys(0, 0);
  SipHasher13 c;
  a.write_u64(1);
  b.write_u64(1);
  c.write_u64(1);
  EXPECT_EQ(a.finish(), b.finish());
  EXPECT_EQ(a.finish(), c.finish());
  // write_u64(1) feeds 01 and seven zero bytes. The length 8 is passed explicitly because the text
  // contains zero bytes.
  EXPECT_EQ(a.finish(), (reference::siphash<1, 3>("\x01\0\0\0\0\0\0\0", 8, 0, 0)));
}

// The hashers show the number of bytes written, 3 after "abc", and put .. in place of the rest.
// SipHasher prints as a wrapper around SipHasher24.
TEST(SipHash, DebugFormsNeverShowKeysOrState) {
  SipHasher13 h13 = SipHasher13::new_with_keys(K0, K1);
  h13.write(vesh::Slice<const u8>(reinterpret_cast<const u8*>("abc"), 3));
  EXPECT_EQ(test_support::render("{:?}"_f, h13), "SipHasher13 { hasher: Hasher { length: 3, .. } }");
  EXPECT_EQ(test_support::render("{:?}"_f, SipHasher24::new_()), "SipHasher24 { hasher: Hasher { length: 0, .. } }");
  EXPECT_EQ(test_support::render("{:?}"_f, SipHasher::new_()), "SipHasher(SipHasher24 { hasher: Hasher { length: 0, .. } })");
  EXPECT_EQ(test_support::render("{:?}"_f, vesh::hash::sip::Sip13Rounds{}), "Sip13Rounds");
  EXPECT_EQ(test_support::render("{:?}"_f, vesh::hash::sip::Sip24Rounds{}), "Sip24Rounds");
  // State does print its four words when formatted by itself. The values are given in member
  // order, which is v0, v2, v1, v3, so the second value, 2, lands in v2.
  vesh::hash::sip::State s{1, 2, 3, 4};
  EXPECT_EQ(test_support::render("{:?}"_f, s), "State { v0: 1, v2: 2, v1: 3, v3: 4 }");
}
