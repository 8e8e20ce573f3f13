#include <gtest/gtest.h>

#include <vector>

#include "panic_runtime/dwarf/dwarf_reader.hpp"

using panic_runtime::dwarf::DwarfReader;
using namespace vesh;

TEST(DwarfReader, Leb128) {
  struct Case {
    std::vector<u8> bytes;
    u64 uleb;
    i64 sleb;
  };
  const Case cases[] = {
      {{0x00}, 0, 0},
      {{0x02}, 2, 2},
      {{0x7F}, 127, -1},
      {{0x80, 0x01}, 128, 128},
      {{0xE5, 0x8E, 0x26}, 624485, 624485},
      {{0xC0, 0xBB, 0x78}, 1973696, -123456},
      {{0x40}, 64, -64},
      // A padded zero: redundant continuation bytes add nothing.
      {{0x80, 0x80, 0x00}, 0, 0},
      // Ten bytes carry all 64 bits; a set bit 6 in the tenth byte must not
      // sign-extend past them.
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}, ~u64{0}, -1},
      {{0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x7F}, u64{1} << 63, INT64_MIN},
      // Groups beyond the 64th bit are dropped, not shifted into undefined
      // behaviour.
      {{0x81, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x7F}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bytes));
    DwarfReader u(c.bytes.data());
    EXPECT_EQ(u.read_uleb128(), c.uleb);
    EXPECT_EQ(u.ptr(), c.bytes.data() + c.bytes.size());
    DwarfReader s(c.bytes.data());
    EXPECT_EQ(s.read_sleb128(), c.sleb);
    EXPECT_EQ(s.ptr(), c.bytes.data() + c.bytes.size());
  }
}

TEST(DwarfReader, FixedWidthIsLittleEndianAndUnaligned) {
  alignas(8) const u8 bytes[] = {0xAA, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0xFE, 0xFF};
  DwarfReader r(bytes);
  EXPECT_EQ(r.read<u8>(), 0xAA);
  EXPECT_EQ(r.read<u64>(), 0x0807060504030201u);
  EXPECT_EQ(r.read<i16>(), -2);
  EXPECT_EQ(r.ptr(), bytes + sizeof bytes);
}

TEST(DwarfReader, AlignTo) {
  alignas(8) const u8 bytes[16] = {};
  for (usize start = 0; start <= 8; ++start) {
    SCOPED_TRACE(start);
    DwarfReader r(bytes + start);
    r.align_to(8);
    EXPECT_EQ(r.ptr(), bytes + (start == 0 ? 0 : 8));
  }
}
