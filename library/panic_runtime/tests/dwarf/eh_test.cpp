/*
 * Checks the decoding of encoded pointers and of exception tables on byte buffers built by hand,
 * and the version check of the personality routine. Small helpers encode numbers as little-endian
 * words or as ULEB128, and the table builder joins them into a complete exception table. A Bases
 * object supplies the context for each lookup and counts the calls to its callbacks. The pointer
 * tests also compare the reader's final position, so consuming too few or too many bytes fails
 * even when the value is right. The buffers assume 64-bit pointers and a little-endian machine.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "panic_runtime/dwarf/eh.hpp"
#include "panic_runtime/personality.hpp"

using namespace panic_runtime::dwarf::eh;
using panic_runtime::dwarf::DwarfReader;
using namespace vesh;

namespace {

// Far from each other and from the function starts used in the tests, so a wrong result shows
// which base was added.
constexpr usize TEXT_BASE = 0x700000;
constexpr usize DATA_BASE = 0x900000;

// Counts how often the reader asks for each base, which it must do only
// when an encoding needs it.
struct Bases {
  int text_calls = 0;
  int data_calls = 0;
  static usize text(void* env) {
    ++static_cast<Bases*>(env)->text_calls;
    return TEXT_BASE;
  }
  static usize data(void* env) {
    ++static_cast<Bases*>(env)->data_calls;
    return DATA_BASE;
  }
  // The context keeps a pointer to this object, which must therefore outlive the lookup.
  EHContext context(usize ip, usize func_start) { return {ip, func_start, &text, &data, this}; }
};

// Low byte first: le(0x20000, 4) gives 00 00 02 00. Bits above the width are cut off, and the
// width may be at most 8, since shifting by 64 or more is undefined.
std::vector<u8> le(u64 value, int width) {
  std::vector<u8> out;
  for (int i = 0; i < width; ++i) out.push_back(static_cast<u8>(value >> (8 * i)));
  return out;
}

void append(std::vector<u8>& to, const std::vector<u8>& bytes) { to.insert(to.end(), bytes.begin(), bytes.end()); }

// Seven bits to a byte, lowest group first: 0x80 gives 80 01. The loop tests at its end so that
// zero still yields one byte.
std::vector<u8> uleb(u64 v) {
  std::vector<u8> out;
  do {
    u8 b = v & 0x7F;
    v >>= 7;
    // The value is already shifted here, so non-zero means that another group follows and the high
    // bit must be set.
    out.push_back(v != 0 ? (b | 0x80) : b);
  } while (v != 0);
  return out;
}

}  // namespace

TEST(ReadEncodedPointer, ValueFormats) {
  struct Case {
    u8 encoding;
    std::vector<u8> bytes;
    usize expected;
  };
  // Signed formats are sign-extended to the full width and unsigned ones are not: FE FF as sdata2
  // is 0xFFFFFFFFFFFFFFFE, while FF FF as udata2 stays 0xFFFF.
  const Case cases[] = {
      {DW_EH_PE_absptr, le(0x1122334455667788, 8), 0x1122334455667788},
      {DW_EH_PE_uleb128, {0xE5, 0x8E, 0x26}, 624485},
      {DW_EH_PE_udata2, {0xFF, 0xFF}, 0xFFFF},
      {DW_EH_PE_udata4, {0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFF},
      {DW_EH_PE_udata8, le(0xFFFFFFFFFFFFFFFE, 8), 0xFFFFFFFFFFFFFFFE},
      {DW_EH_PE_sleb128, {0x7F}, static_cast<usize>(-1)},
      {DW_EH_PE_sdata2, {0xFE, 0xFF}, static_cast<usize>(-2)},
      {DW_EH_PE_sdata4, {0x00, 0x00, 0x00, 0x80}, static_cast<usize>(i64{INT32_MIN})},
      {DW_EH_PE_sdata8, le(0x8000000000000000, 8), 0x8000000000000000},
  };
  for (const Case& c : cases) {
    // The cast matters: a u8 would be printed as a character.
    SCOPED_TRACE(testing::Message() << "encoding 0x" << std::hex << int(c.encoding));
    // One byte in front, so that fixed-width values sit unaligned.
    std::vector<u8> buf{0xEE};
    append(buf, c.bytes);
    // Not zero, so that a read one byte too wide changes the value.
    buf.push_back(0xEE);
    Bases bases;
    DwarfReader r(buf.data() + 1);
    auto got = read_encoded_pointer(r, bases.context(0, 0x1000), c.encoding);
    ASSERT_TRUE(got.is_ok());
    EXPECT_EQ(got.value_unchecked(), c.expected);
    EXPECT_EQ(r.ptr(), buf.data() + 1 + c.bytes.size());
    EXPECT_EQ(bases.text_calls + bases.data_calls, 0);
  }
}

TEST(ReadEncodedPointer, Bases) {
  // -16 as a signed 32-bit value: the wrap-around of base plus value.
  const std::vector<u8> minus16{0xF0, 0xFF, 0xFF, 0xFF};
  std::vector<u8> buf{0x00};
  append(buf, minus16);
  // A pc-relative value counts from the address of its own first byte. The address is taken after
  // the last append, because growing the vector could move it.
  const usize value_at = reinterpret_cast<usize>(buf.data() + 1);
  struct Case {
    u8 encoding;
    usize func_start;
    usize expected;
    int text_calls;
    int data_calls;
  };
  // In 64 bits, 0x1000 plus the sign-extended 0xFFFFFFFFFFFFFFF0 wraps to 0xFF0. The function
  // start comes straight from the context, so that row expects no callback.
  const Case cases[] = {
      {DW_EH_PE_pcrel | DW_EH_PE_sdata4, 0x1000, value_at - 16, 0, 0},
      {DW_EH_PE_textrel | DW_EH_PE_sdata4, 0x1000, TEXT_BASE - 16, 1, 0},
      {DW_EH_PE_datarel | DW_EH_PE_sdata4, 0x1000, DATA_BASE - 16, 0, 1},
      {DW_EH_PE_funcrel | DW_EH_PE_sdata4, 0x1000, 0x1000 - 16, 0, 0},
      // No base and a negative value: the value itself, wrapped.
      {DW_EH_PE_sdata4, 0x1000, static_cast<usize>(-16), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "encoding 0x" << std::hex << int(c.encoding));
    Bases bases;
    DwarfReader r(buf.data() + 1);
    auto got = read_encoded_pointer(r, bases.context(0, c.func_start), c.encoding);
    ASSERT_TRUE(got.is_ok());
    EXPECT_EQ(got.value_unchecked(), c.expected);
    EXPECT_EQ(bases.text_calls, c.text_calls);
    EXPECT_EQ(bases.data_calls, c.data_calls);
  }
}

TEST(ReadEncodedPointer, Indirect) {
  static const u64 target = 0xDEADBEEFCAFE;
  // Absolute address of the word.
  std::vector<u8> abs = le(reinterpret_cast<u64>(&target), 8);
  Bases bases;
  DwarfReader r(abs.data());
  auto got = read_encoded_pointer(r, bases.context(0, 0x1000), DW_EH_PE_indirect | DW_EH_PE_absptr);
  ASSERT_TRUE(got.is_ok());
  EXPECT_EQ(got.value_unchecked(), target);

  // What compilers emit for the personality's address: pc-relative,
  // signed 32-bit, indirect. The offset must fit 32 bits, so the word and
  // the encoded value sit side by side.
  struct {
    u64 word;
    u8 rel[4];
  } near = {target, {}};
  // The word lies 8 bytes before rel, so the offset is -8, counted from rel because that is where
  // the reader starts.
  i32 offset = static_cast<i32>(reinterpret_cast<isize>(&near.word) - reinterpret_cast<isize>(near.rel));
  std::memcpy(near.rel, &offset, 4);
  DwarfReader r2(near.rel);
  // The byte combines indirect (0x80), pc-relative (0x10) and sdata4 (0x0B). The base is added
  // first, and the word at the resulting address is then loaded.
  auto got2 = read_encoded_pointer(r2, bases.context(0, 0x1000), 0x9B);
  ASSERT_TRUE(got2.is_ok());
  EXPECT_EQ(got2.value_unchecked(), target);
}

TEST(ReadEncodedPointer, AlignedReadsTheNextWholeWord) {
  alignas(8) u8 buf[24] = {};
  std::vector<u8> word = le(0x0102030405060708, 8);
  std::memcpy(buf + 8, word.data(), 8);
  Bases bases;
  // Rounding buf + 3 up to a multiple of 8 gives buf + 8, where the word lies, and reading it ends
  // at buf + 16. This relies on buf itself being aligned to 8.
  DwarfReader r(buf + 3);
  // No base is added even though a function start is known.
  auto got = read_encoded_pointer(r, bases.context(0, 0x1000), DW_EH_PE_aligned);
  ASSERT_TRUE(got.is_ok());
  EXPECT_EQ(got.value_unchecked(), 0x0102030405060708u);
  EXPECT_EQ(r.ptr(), buf + 16);
}

TEST(ReadEncodedPointer, Failures) {
  struct Case {
    u8 encoding;
    usize func_start;
  };
  // Either half of the byte can be at fault: an unknown format fails even with a good base, and an
  // unknown base even with a good format. DW_EH_PE_aligned is accepted only without a format. The
  // last row fails because a function start of 0 counts as unknown.
  const Case cases[] = {
      {DW_EH_PE_omit, 0x1000},
      {0x05, 0x1000},
      {0x06, 0x1000},
      {0x07, 0x1000},
      {0x08, 0x1000},
      {0x0D, 0x1000},
      {0x0E, 0x1000},
      {0x0F, 0x1000},
      {DW_EH_PE_pcrel | 0x05, 0x1000},
      {DW_EH_PE_aligned | DW_EH_PE_udata4, 0x1000},
      {0x60 | DW_EH_PE_udata4, 0x1000},
      {0x70 | DW_EH_PE_udata4, 0x1000},
      {DW_EH_PE_funcrel | DW_EH_PE_udata4, 0},
  };
  const u8 bytes[16] = {1, 2, 3, 4, 5, 6, 7, 8};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "encoding 0x" << std::hex << int(c.encoding));
    Bases bases;
    DwarfReader r(bytes);
    EXPECT_TRUE(read_encoded_pointer(r, bases.context(0, c.func_start), c.encoding).is_err());
  }
}

namespace {

// Not zero, since a zero function start counts as unknown.
constexpr usize FUNC = 0x10000;

// start and len describe a range from the function start, and lpad is an offset from the
// landing-pad base, which is the function start unless the header gives another. An lpad of 0
// means no landing pad.
struct Site {
  u64 start, len, lpad, action;
};

// An exception table with the given header encodings and call sites.
std::vector<u8> lsda(std::vector<Site> sites, u8 call_site_encoding = DW_EH_PE_uleb128,
                     std::vector<u8> lpstart = {DW_EH_PE_omit}, std::vector<u8> ttype = {DW_EH_PE_omit}) {
  std::vector<u8> table;
  for (const Site& s : sites) {
    // The call-site encoding applies to the first three fields only; the action is ULEB128 in both
    // layouts. Any encoding other than udata4 gets ULEB128 fields, which lets a test put a bad
    // encoding byte in front of ordinary records.
    for (u64 v : {s.start, s.len, s.lpad}) append(table, call_site_encoding == DW_EH_PE_udata4 ? le(v, 4) : uleb(v));
    append(table, uleb(s.action));
  }
  std::vector<u8> out = lpstart;
  append(out, ttype);
  out.push_back(call_site_encoding);
  // The length is in bytes, not records: SITES takes 16 bytes as ULEB128 and 52 as udata4.
  append(out, uleb(table.size()));
  append(out, table);
  // Bytes after the table (the action table, type table) are not read.
  append(out, {0x7F, 0x00, 0xFF});
  return out;
}

// Sorted by start, with half-open ranges: the first covers 0x10 to 0x17, and 0x18 already falls
// into a gap.
const std::vector<Site> SITES = {
    {0x10, 0x8, 0x40, 0},  // cleanup
    {0x20, 0x8, 0x50, 1},  // catch
    {0x28, 0x4, 0, 0},     // covered, nothing to do
    {0x30, 0x4, 0x60, 7},  // any non-zero action catches
};

}  // namespace

TEST(FindEhAction, CallSiteTable) {
  struct Query {
    usize offset;
    EHAction expected;
  };
  // An address that no record covers is not an error; it gives the same answer as a record without
  // a landing pad, such as the one covering 0x29.
  const Query queries[] = {
      {0x00, EHAction::none()},
      {0x0F, EHAction::none()},
      {0x10, EHAction::cleanup(FUNC + 0x40)},
      {0x17, EHAction::cleanup(FUNC + 0x40)},
      {0x18, EHAction::none()},  // between records
      {0x20, EHAction::catch_(FUNC + 0x50)},
      {0x29, EHAction::none()},
      {0x33, EHAction::catch_(FUNC + 0x60)},
      {0x34, EHAction::none()},  // past the last record
      {0x1000, EHAction::none()},
  };
  struct Table {
    const char* name;
    std::vector<u8> bytes;
  };
  // The offset 80 01 is one ULEB128 number, 128. Skipping only its first byte would make 01 the
  // call-site encoding.
  const Table tables[] = {
      {"uleb128 call sites", lsda(SITES)},
      {"udata4 call sites", lsda(SITES, DW_EH_PE_udata4)},
      // A C++ frame's type table is skipped, whatever its offset's length.
      {"with a type table", lsda(SITES, DW_EH_PE_uleb128, {DW_EH_PE_omit}, {0x9B, 0x80, 0x01})},
  };
  for (const Table& t : tables) {
    for (const Query& q : queries) {
      SCOPED_TRACE(testing::Message() << t.name << ", ip at start + 0x" << std::hex << q.offset);
      Bases bases;
      auto got = find_eh_action(t.bytes.data(), bases.context(FUNC + q.offset, FUNC));
      ASSERT_TRUE(got.is_ok());
      EXPECT_EQ(got.value_unchecked(), q.expected);
    }
  }
}

TEST(FindEhAction, LandingPadBase) {
  std::vector<u8> lpstart{DW_EH_PE_absptr};
  append(lpstart, le(0x20000, 8));
  std::vector<u8> table = lsda(SITES, DW_EH_PE_uleb128, lpstart);
  Bases bases;
  // The base moves only the landing pad. The range is still measured from FUNC, so 0x12 hits the
  // first record and lands at 0x20040.
  auto got = find_eh_action(table.data(), bases.context(FUNC + 0x12, FUNC));
  ASSERT_TRUE(got.is_ok());
  EXPECT_EQ(got.value_unchecked(), EHAction::cleanup(0x20000 + 0x40));
}

TEST(FindEhAction, NullTableHasNothingToDo) {
  Bases bases;
  auto got = find_eh_action(nullptr, bases.context(FUNC, FUNC));
  ASSERT_TRUE(got.is_ok());
  EXPECT_EQ(got.value_unchecked(), EHAction::none());
}

TEST(FindEhAction, MalformedTables) {
  struct Case {
    const char* name;
    std::vector<u8> bytes;
    usize func_start;
  };
  const Case cases[] = {
      {"call-site format 0x05", lsda(SITES, 0x05), FUNC},
      {"landing-pad base format 0x07", lsda(SITES, DW_EH_PE_uleb128, {0x07, 0, 0, 0, 0}), FUNC},
      {"function-relative base without a function start",
       lsda(SITES, DW_EH_PE_uleb128, {DW_EH_PE_funcrel | DW_EH_PE_udata4, 0, 0, 0, 0}), 0},
  };
  // The address is 0x12 past the function start, inside the first record, so the error cannot be
  // mistaken for a lookup that found nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bases bases;
    EXPECT_TRUE(find_eh_action(c.bytes.data(), bases.context(c.func_start + 0x12, c.func_start)).is_err());
  }
}

TEST(Personality, RejectsOtherVersions) {
  // Answered before the context is looked at.
  EXPECT_EQ(vorn_eh_personality(2, _UA_SEARCH_PHASE, 0, nullptr, nullptr), _URC_FATAL_PHASE1_ERROR);
  // The phase makes no difference: a cleanup call also gets the phase 1 code.
  EXPECT_EQ(vorn_eh_personality(0, _UA_CLEANUP_PHASE, 0, nullptr, nullptr), _URC_FATAL_PHASE1_ERROR);
}
