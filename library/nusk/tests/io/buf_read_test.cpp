/*
 * Checks the operations that buffered readers share: reading up to a delimiter, reading lines, and
 * the adaptors lines, split, take and chain. FakeBufReader plays a script of steps, each one a
 * piece of data, an error or an interruption, so a test decides exactly where one fill ends and
 * the next begins. Most cases place a delimiter, a line ending or a failure at such a border and
 * compare the text gathered across it.
 */
#include "nusk/io/buf_read.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_streams.hpp"

using fake::data;
using fake::FakeBufReader;
using fake::fail;
using fake::interrupt;
using fake::Step;
using nusk::io::ErrorKind;
using vesh::u8;
using vesh::usize;

TEST(ReadUntil, StopsAfterTheDelimiterOrAtTheEnd) {
  struct Case {
    const char* name;
    std::vector<Step> script;
    std::vector<std::string> pieces;  // what successive calls append
    bool error_last;                  // the call after the pieces fails
  };
  // In the second case the first call takes "ab" and then only "c;" of the next fill. The "d"
  // stays buffered and starts the second piece, completed by the ";" of the third fill. The
  // trailing "" stands for a successful call that appends nothing at the end of input.
  const Case cases[] = {
      {"delimiter is the last byte", {data("ab;")}, {"ab;", ""}, false},
      {"delimiter across fills", {data("ab"), data("c;d"), data(";")}, {"abc;", "d;", ""}, false},
      {"no delimiter before the end", {data("ab"), data("c")}, {"abc", ""}, false},
      {"interrupted fills are retried", {interrupt(), data("a"), interrupt(), data(";")}, {"a;", ""}, false},
      {"empty input", {}, {""}, false},
      {"error after some bytes keeps them", {data("ab"), fail(EIO)}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeBufReader r(c.script);
    for (const std::string& want : c.pieces) {
      pilv::Vec<u8> v;
      auto n = r.read_until(';', v);
      ASSERT_TRUE(n.is_ok());
      EXPECT_EQ(n.value_unchecked(), want.size());
      EXPECT_EQ(fake::text_of(v.as_slice()), want);
    }
    if (c.error_last) {
      pilv::Vec<u8> v;
      auto n = r.read_until(';', v);
      ASSERT_TRUE(n.is_err());
      EXPECT_EQ(*n.error_unchecked().raw_os_error(), EIO);
      // Bytes taken before the failure have already been consumed from the reader, so they must
      // remain in the vector or they would be lost.
      EXPECT_EQ(fake::text_of(v.as_slice()), "ab");
    }
  }
}

TEST(ReadLine, AppendsTextOnly) {
  FakeBufReader r({data("one\ntw"), data("o\n\xff\xfe\n"), data("last")});
  // Text placed in front shows that read_line appends and does not overwrite.
  pilv::String s("> ");
  ASSERT_TRUE(r.read_line(s).is_ok());
  EXPECT_EQ(s, "> one\n");
  auto two = r.read_line(s);
  ASSERT_TRUE(two.is_ok());
  // Counts only the bytes added by this call, "two" and its newline, not the ten now in the
  // string.
  EXPECT_EQ(two.value_unchecked(), 4u);
  EXPECT_EQ(s, "> one\ntwo\n");
  auto bad = r.read_line(s);
  ASSERT_TRUE(bad.is_err());
  EXPECT_EQ(bad.error_unchecked().kind(), ErrorKind::InvalidData);
  EXPECT_EQ(fake::message_of(bad.error_unchecked()), "stream did not contain valid UTF-8");
  // The line with invalid bytes must leave no trace, not even a part of it, so that the string
  // remains valid UTF-8.
  EXPECT_EQ(s, "> one\ntwo\n");
  // The bad line was consumed; reading goes on behind it.
  ASSERT_TRUE(r.read_line(s).is_ok());
  EXPECT_EQ(s, "> one\ntwo\nlast");
}

TEST(BufReadAdaptors, LinesAndSplit) {
  // The first "\r\n" is split between two fills and must still be removed as one line ending. The
  // last "\r" has no newline after it, so it belongs to the text.
  FakeBufReader text({data("a\nb\r"), data("\n\nc\r")});
  std::vector<std::string> lines;
  for (const auto& l : text.lines()) {
    ASSERT_TRUE(l.is_ok());
    lines.emplace_back(l.value_unchecked().as_str().data(), l.value_unchecked().len());
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "", "c\r"}));

  // Adjacent commas enclose an empty field, and the last field needs no comma to end it.
  FakeBufReader fields({data("x,,y"), data(","), data("z")});
  std::vector<std::string> got;
  for (const auto& f : fields.split(',')) {
    ASSERT_TRUE(f.is_ok());
    got.push_back(fake::text_of(f.value_unchecked().as_slice()));
  }
  EXPECT_EQ(got, (std::vector<std::string>{"x", "", "y", "z"}));

  FakeBufReader failing({data("ok\n"), fail(EIO), data("after\n")});
  std::vector<std::string> seen;
  for (const auto& l : failing.lines())
    seen.push_back(l.is_ok() ? std::string(l.value_unchecked().as_str().data(), l.value_unchecked().len()) : "error");
  // An error is one item of the sequence, not its end: the loop goes on to the data scripted
  // behind it.
  EXPECT_EQ(seen, (std::vector<std::string>{"ok", "error", "after"}));
}

TEST(BufReadAdaptors, TakeAndChainStayBuffered) {
  FakeBufReader a({data("head\nmo")});
  FakeBufReader b({data("re\ntail")});
  auto both = a.chain(b);
  pilv::String s;
  ASSERT_TRUE(both.read_line(s).is_ok());
  ASSERT_TRUE(both.read_line(s).is_ok());
  // The second line starts in the first reader and ends in the second, so read_line has to carry
  // on across the seam.
  EXPECT_EQ(s, "head\nmore\n");

  FakeBufReader c({data("0123456789")});
  auto first = c.take(6);
  pilv::Vec<u8> v;
  ASSERT_TRUE(first.read_until('9', v).is_ok());
  // The delimiter lies beyond the limit of six bytes, so the limit acts as the end of input and is
  // used up entirely.
  EXPECT_EQ(fake::text_of(v.as_slice()), "012345");
  EXPECT_EQ(first.limit(), 0u);
}

// An adaptor of a temporary reader takes the reader over: the loop reads
// from a reader that lives as long as the adaptor (a borrow would dangle
// from the first step on).
TEST(BufReadAdaptors, TemporaryReadersAreTakenOver) {
  std::vector<std::string> lines;
  for (const auto& l : FakeBufReader({data("one\ntwo\n")}).lines())
    lines.emplace_back(l.value_unchecked().as_str().data(), l.value_unchecked().len());
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));

  std::vector<std::string> fields;
  for (const auto& f : FakeBufReader({data("x,y")}).split(','))
    fields.push_back(fake::text_of(f.value_unchecked().as_slice()));
  EXPECT_EQ(fields, (std::vector<std::string>{"x", "y"}));

  std::string bytes;
  // Two adaptors are stacked here, so each must own what it wraps for the loop to have a live
  // reader.
  for (const auto& b : FakeBufReader({data("abcdef")}).take(3).bytes()) bytes += static_cast<char>(b.value_unchecked());
  EXPECT_EQ(bytes, "abc");

  // Both temporaries end with this statement, and the reads come after it. The chain must
  // therefore have moved them into itself.
  auto both = FakeBufReader({data("1\n")}).chain(FakeBufReader({data("2\n")}));
  pilv::String s;
  ASSERT_TRUE(both.read_line(s).is_ok());
  ASSERT_TRUE(both.read_line(s).is_ok());
  EXPECT_EQ(s, "1\n2\n");
}
