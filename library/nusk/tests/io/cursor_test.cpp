/*
 * Checks an in-memory cursor over an owned vector, a borrowed vector and a read-only slice. The
 * position is independent of the data's length: it may lie past the end, where a read gives 0
 * bytes and a write first fills the gap with zeros. Reads and writes move the position by the
 * bytes they handle, while a refused seek leaves it where it was.
 */
#include "nusk/io/cursor.hpp"

#include <gtest/gtest.h>

#include <string>

#include "fake_streams.hpp"
#include "vesh/fmt/format_args.hpp"

using namespace vesh::literals;

using nusk::io::Cursor;
using nusk::io::ErrorKind;
using nusk::io::SeekFrom;
using vesh::u8;
using vesh::usize;

using fake::vec_of;

TEST(CursorWrite, FillsTheGapOverwritesThenAppends) {
  struct Case {
    const char* name;
    std::string before;
    vesh::u64 pos;
    std::string input;
    std::string after;
  };
  // Position 5 in an empty vector gives five zeros and then "ab", 7 bytes in all. Position 2 in
  // "abcd" overwrites "cd" with "XY" and appends "Z". An empty input still pads: "abc" grows from
  // 3 to 7 bytes.
  const Case cases[] = {
      {"past the end of an empty vector", "", 5, "ab", std::string(5, '\0') + "ab"},
      {"at the end", "xyz", 3, "ab", "xyzab"},
      {"inside", "abcdef", 1, "XY", "aXYdef"},
      {"across the end", "abcd", 2, "XYZ", "abXYZ"},
      {"nothing", "abc", 7, "", "abc" + std::string(4, '\0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Cursor<pilv::Vec<u8>> cur(vec_of(c.before));
    cur.set_position(c.pos);
    auto n = cur.write(fake::bytes_of(c.input));
    ASSERT_TRUE(n.is_ok());
    EXPECT_EQ(n.value_unchecked(), c.input.size());
    EXPECT_EQ(cur.position(), c.pos + c.input.size());
    EXPECT_EQ(fake::text_of(cur.get_ref().as_slice()), c.after);
  }

  // Vectored writes apply the rule buffer by buffer; a borrowed vector is
  // written in place.
  pilv::Vec<u8> out = vec_of("0123456789");
  Cursor<pilv::Vec<u8>&> w(out);
  // From 8 of 10 bytes, "ab" replaces "89", "cd" is appended at 10, and the formatted "5" lands at
  // 12.
  w.set_position(8);
  std::string a = "ab", b = "cd";
  nusk::io::IoSlice bufs[] = {nusk::io::IoSlice(fake::bytes_of(a)), nusk::io::IoSlice(fake::bytes_of(b))};
  auto n = w.write_vectored(bufs);
  ASSERT_TRUE(n.is_ok());
  EXPECT_EQ(n.value_unchecked(), 4u);
  ASSERT_TRUE(w.write_fmt("{}"_f, 5).is_ok());
  EXPECT_EQ(fake::text_of(out.as_slice()), "01234567abcd5");
}

TEST(CursorRead, ReadsFromThePosition) {
  std::string text = "hello\nworld";
  Cursor<vesh::Slice<const u8>> c(fake::bytes_of(text));
  u8 buf[3];
  ASSERT_TRUE(c.read_exact(buf).is_ok());
  EXPECT_EQ(fake::text_of(vesh::Slice<const u8>(buf, 3)), "hel");
  pilv::String line;
  ASSERT_TRUE(c.read_line(line).is_ok());
  EXPECT_EQ(line, "lo\n");
  EXPECT_EQ(c.position(), 6u);
  // The text has 11 bytes, so 100 is past the end; a plain read there reports 0 and no error.
  c.set_position(100);
  auto none = c.read(buf);
  ASSERT_TRUE(none.is_ok());
  EXPECT_EQ(none.value_unchecked(), 0u);
  // Only two bytes remain for a three-byte buffer, and read_exact treats that shortage as an
  // error.
  c.set_position(9);
  auto eof = c.read_exact(buf);
  ASSERT_TRUE(eof.is_err());
  EXPECT_EQ(eof.error_unchecked().kind(), ErrorKind::UnexpectedEof);
  EXPECT_FALSE(c.initializer().should_initialize());
}

TEST(CursorSeek, MovesWithinRangeAndRefusesTheRest) {
  struct Case {
    SeekFrom to;
    bool ok;
    vesh::u64 pos;
  };
  // Each row starts at position 4 in 10 bytes. Current(-5) and End(-11) both come to -1 and are
  // refused, so 4 remains. End(INT64_MAX) exceeds the signed range but still fits in a u64, so it
  // is accepted.
  const Case cases[] = {
      {SeekFrom::Start(3), true, 3},
      {SeekFrom::Start(100), true, 100},
      {SeekFrom::End(-2), true, 8},
      {SeekFrom::End(5), true, 15},
      {SeekFrom::Current(-4), true, 0},
      {SeekFrom::Current(1), true, 5},
      {SeekFrom::Current(-5), false, 4},
      {SeekFrom::End(-11), false, 4},
      {SeekFrom::End(INT64_MAX), true, 10 + vesh::u64(INT64_MAX)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.to.tag()) << " " << c.to.offset());
    Cursor<pilv::Vec<u8>> cur(vec_of("0123456789"));
    cur.set_position(4);
    auto r = cur.seek(c.to);
    ASSERT_EQ(r.is_ok(), c.ok);
    EXPECT_EQ(cur.position(), c.pos);
    if (c.ok) {
      EXPECT_EQ(r.value_unchecked(), c.pos);
    } else {
      EXPECT_EQ(r.error_unchecked().kind(), ErrorKind::InvalidInput);
      EXPECT_EQ(fake::message_of(r.error_unchecked()), "invalid seek to a negative or overflowing position");
    }
  }
  Cursor<pilv::Vec<u8>> far(vec_of(""));
  // At the largest u64, one step forward would overflow; it must fail rather than wrap to 0.
  far.set_position(~vesh::u64{0});
  EXPECT_TRUE(far.seek(SeekFrom::Current(1)).is_err());
  auto here = far.stream_position();
  ASSERT_TRUE(here.is_ok());
  EXPECT_EQ(here.value_unchecked(), ~vesh::u64{0});
}
