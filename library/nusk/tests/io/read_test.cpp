/*
 * Checks the reading operations built on a single read call, against a fake reader that plays back
 * steps of data, interruptions and errors. Tables cover read_to_end, read_to_string and
 * read_exact, looking both at the result and at what was left in the destination, since a failed
 * read may still have delivered bytes. Further tests reach readers through ReadRef and through the
 * bytes, take and chain adaptors. The last one feeds raw bytes from a Cursor to the UTF-8 check.
 */
#include "nusk/io/read.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_streams.hpp"
#include "nusk/io/cursor.hpp"

using fake::data;
using fake::fail;
using fake::FakeReader;
using fake::interrupt;
using fake::Step;
using nusk::io::ErrorKind;
using vesh::u8;
using vesh::usize;

using fake::vec_of;

TEST(ReadToEnd, AppendsKeepsWhatCameBeforeAnErrorAndRetriesInterruptions) {
  struct Case {
    const char* name;
    std::string before;
    std::vector<Step> script;
    // Makes the fake reader ask for initialized buffers and count those that arrive with other
    // contents.
    bool zeroing;
    std::string after;
    bool ok;
    usize count;  // when ok
    int code;     // when not
  };
  std::string big(1000, 'z');
  // A running alphabet instead of equal letters makes a chunk that lands in the wrong place show
  // up in the comparison.
  for (usize i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
  // The count covers the bytes added by the call, not the final length: "ab" followed by "hel" and
  // "lo" gives 5, although the vector holds 7.
  const Case cases[] = {
      {"empty input", "", {}, false, "", true, 0, 0},
      {"appends after existing data", "ab", {data("hel"), data("lo")}, false, "abhello", true, 5, 0},
      {"error after 10 bytes keeps them", "", {data("0123456789"), fail(EIO)}, false, "0123456789", false, 0, EIO},
      {"interrupted before every read", "x", {interrupt(), data("ab"), interrupt(), data("cd")}, false, "xabcd", true, 4,
       0},
      {"many growth steps", "", {data(big.substr(0, 7)), data(big.substr(7, 500)), data(big.substr(507))}, false, big,
       true, 1000, 0},
      {"zeroed buffers for a reader that asks", "q", {data(big.substr(0, 100)), data(big.substr(100, 300))}, true,
       "q" + big.substr(0, 400), true, 400, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeReader r(c.script, c.zeroing);
    // Stale bytes in the spare room, which a zeroing reader must not see
    // and which must never count as data.
    pilv::Vec<u8> v = vec_of(c.before + std::string(300, '\xee'));
    // Truncating lowers the length but keeps the storage, so the stale bytes lie exactly where the
    // next read will write.
    v.truncate(c.before.size());
    auto got = r.read_to_end(v);
    EXPECT_EQ(fake::text_of(v.as_slice()), c.after);
    if (c.zeroing) {
      EXPECT_EQ(r.unzeroed_buffers, 0);
    }
    // An assertion, because the unchecked accessors below rely on the result being of the expected
    // sort.
    ASSERT_EQ(got.is_ok(), c.ok);
    if (c.ok)
      EXPECT_EQ(got.value_unchecked(), c.count);
    else
      EXPECT_EQ(*got.error_unchecked().raw_os_error(), c.code);
  }
}

TEST(ReadToEnd, OffersAllSpareRoomToEachRead) {
  // More than the capacity of 4096, so the vector must also grow to take the remaining 904 bytes.
  FakeReader r({data(std::string(5000, 'k'))});
  pilv::Vec<u8> v = pilv::Vec<u8>::with_capacity(4096);
  ASSERT_TRUE(r.read_to_end(v).is_ok());
  EXPECT_EQ(v.len(), 5000u);
  // A lower bound, as a read after the vector has grown may be offered even more room.
  EXPECT_GE(r.largest_buffer, 4096u);
}

TEST(ReadToString, KeepsOnlyText) {
  struct Case {
    const char* name;
    std::vector<Step> script;
    std::string after;
    ErrorKind kind;  // Other for success
    std::string message;
  };
  // Appended bytes are kept only if they are valid UTF-8 as a whole: a character cut off at the
  // end takes the "ab" before it along. After an I/O error valid text stays, and invalid bytes are
  // dropped while the I/O error, not the encoding, is reported.
  const Case cases[] = {
      {"text", {data("h\xc3\xa9"), data("llo")}, "pre-h\xc3\xa9llo", ErrorKind::Other, ""},
      {"ends inside a character", {data("ab\xc3")}, "pre-", ErrorKind::InvalidData, "stream did not contain valid UTF-8"},
      {"invalid bytes, then an I/O error", {data("\xff"), fail(EIO)}, "pre-", ErrorKind::Other, "io"},
      {"text, then an I/O error", {data("ok"), fail(ECONNRESET)}, "pre-ok", ErrorKind::ConnectionReset, "io"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeReader r(c.script);
    pilv::String s("pre-");
    auto got = r.read_to_string(s);
    EXPECT_EQ(std::string(s.as_str().data(), s.len()), c.after);
    if (c.message.empty()) {
      ASSERT_TRUE(got.is_ok());
      // The 4 is the length of "pre-". The count is in bytes, so the two-byte character makes it 6
      // for five characters.
      EXPECT_EQ(got.value_unchecked(), c.after.size() - 4);
    } else if (c.message == "io") {
      ASSERT_TRUE(got.is_err());
      EXPECT_TRUE(got.error_unchecked().raw_os_error().is_some());
      EXPECT_EQ(got.error_unchecked().kind(), c.kind);
    } else {
      ASSERT_TRUE(got.is_err());
      EXPECT_EQ(got.error_unchecked().kind(), c.kind);
      EXPECT_EQ(fake::message_of(got.error_unchecked()), c.message);
    }
  }
}

TEST(ReadExact, FillsOrReportsTheShortInput) {
  struct Case {
    const char* name;
    std::vector<Step> script;
    usize want;
    std::string filled;  // the buffer's prefix afterwards
    ErrorKind kind;      // Other for success
    bool os;
  };
  // Bytes read before a failure stay in the buffer, so the short and the failing input are checked
  // for their prefix too.
  const Case cases[] = {
      {"across reads and interruptions", {data("ab"), interrupt(), data("cde")}, 4, "abcd", ErrorKind::Other, false},
      {"short input", {data("ab")}, 4, "ab", ErrorKind::UnexpectedEof, false},
      {"error", {data("a"), fail(EBADF)}, 4, "a", ErrorKind::Other, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeReader r(c.script);
    u8 buf[8] = {};
    auto got = r.read_exact(vesh::Slice<u8>(buf, c.want));
    EXPECT_EQ(fake::text_of(vesh::Slice<const u8>(buf, c.filled.size())), c.filled);
    // The kind Other stands for success and for the operating system error alike; the os flag
    // tells them apart.
    if (c.kind == ErrorKind::Other && !c.os) {
      EXPECT_TRUE(got.is_ok());
      continue;
    }
    ASSERT_TRUE(got.is_err());
    if (c.os) {
      EXPECT_EQ(*got.error_unchecked().raw_os_error(), EBADF);
    } else {
      EXPECT_EQ(got.error_unchecked().kind(), c.kind);
      EXPECT_EQ(fake::message_of(got.error_unchecked()), "failed to fill whole buffer");
    }
  }

  FakeReader untouched({data("x")});
  EXPECT_TRUE(untouched.read_exact(vesh::Slice<u8>()).is_ok());
  // A request for no bytes is complete at once and must not touch the reader.
  EXPECT_EQ(untouched.calls, 0);
}

TEST(ReadVectored, DefaultReadsIntoTheFirstNonEmptyBuffer) {
  FakeReader r({data("abcdef")});
  u8 a[1], b[4];
  // The empty buffer comes first, so it has to be skipped; b then takes 4 of the 6 bytes, and a is
  // not used although data is left.
  nusk::io::IoSliceMut bufs[] = {nusk::io::IoSliceMut(vesh::Slice<u8>()), nusk::io::IoSliceMut(b),
                                 nusk::io::IoSliceMut(a)};
  auto n = r.read_vectored(bufs);
  ASSERT_TRUE(n.is_ok());
  EXPECT_EQ(n.value_unchecked(), 4u);
  EXPECT_EQ(fake::text_of(vesh::Slice<const u8>(b, 4)), "abcd");
}

TEST(ReadRef, ReachesTheReadersOwnOperations) {
  // A reader with its own read_to_end: the erased reference must use it.
  struct Special : nusk::io::Read<Special> {
    // Reports the end at once, so the default read_to_end would add nothing; the "!" shows that
    // the reader's own version ran.
    nusk::io::Result<usize> read(vesh::Slice<u8>) { return vesh::Ok(usize{0}); }
    nusk::io::Result<usize> read_to_end(pilv::Vec<u8>& v) {
      v.push('!');
      return vesh::Ok(usize{1});
    }
  };
  Special s;
  nusk::io::ReadRef r(s);
  pilv::Vec<u8> v;
  ASSERT_TRUE(r.read_to_end(v).is_ok());
  EXPECT_EQ(fake::text_of(v.as_slice()), "!");

  // A plain struct with only `read` gets every default through the reference.
  struct Plain {
    int left = 3;
    nusk::io::Result<usize> read(vesh::Slice<u8> buf) {
      if (left == 0 || buf.is_empty()) return vesh::Ok(usize{0});
      --left;
      buf[0] = 'p';
      return vesh::Ok(usize{1});
    }
  };
  Plain p;
  nusk::io::ReadRef pr(p);
  // Plain says nothing about initialization, so the cautious default applies and buffers are
  // initialized before it sees them.
  EXPECT_TRUE(pr.initializer().should_initialize());
  pilv::String text;
  ASSERT_TRUE(pr.read_to_string(text).is_ok());
  // One byte per call means read_to_string has to loop until the count of 0, here after three
  // reads.
  EXPECT_EQ(text, "ppp");

  // A boxed reader is reached through its box.
  auto boxed = pilv::Box<FakeReader>::make(std::vector<Step>{data("boxed")});
  nusk::io::ReadRef br(boxed);
  pilv::Vec<u8> out;
  ASSERT_TRUE(br.read_to_end(out).is_ok());
  EXPECT_EQ(fake::text_of(out.as_slice()), "boxed");
}

TEST(Adaptors, BytesTakeAndChain) {
  FakeReader r({data("ab"), interrupt(), data("c"), fail(EIO), data("d")});
  std::string seen;
  int errors = 0;
  // An interruption is retried inside the iterator and does not show up, while an error is one
  // item and does not end the iteration: "d" is still delivered after it.
  for (const auto& b : r.bytes()) {
    if (b.is_ok())
      seen += static_cast<char>(b.value_unchecked());
    else
      ++errors;
  }
  EXPECT_EQ(seen, "abcd");
  EXPECT_EQ(errors, 1);

  FakeReader long_input({data("0123456789")});
  // Reads through long_input and stops at 4 bytes, so the reader can be used again below, with its
  // remaining data intact.
  auto head = long_input.take(4);
  pilv::Vec<u8> v;
  ASSERT_TRUE(head.read_to_end(v).is_ok());
  EXPECT_EQ(fake::text_of(v.as_slice()), "0123");
  EXPECT_EQ(head.limit(), 0u);
  // The rest stays in the reader.
  pilv::Vec<u8> rest;
  ASSERT_TRUE(long_input.read_to_end(rest).is_ok());
  EXPECT_EQ(fake::text_of(rest.as_slice()), "456789");

  FakeReader first({data("one,")});
  // The second reader is a temporary, so the chain must hold it by value to read from it later.
  auto chained = first.chain(FakeReader({data("two")}));
  pilv::String s;
  ASSERT_TRUE(chained.read_to_string(s).is_ok());
  EXPECT_EQ(s, "one,two");
}

TEST(ReadToString, ChecksEveryFormOfUtf8) {
  struct Case {
    const char* name;
    std::string bytes;
    bool text;
  };
  // Most failing cases miss by little: "\xf4\x90\x80\x80" would be U+110000, just above the last
  // scalar value, and "\xed\xa0\x80" would be U+D800, the first surrogate. "\xc0\x80" spells
  // U+0000 in two bytes where one is enough.
  const Case cases[] = {
      {"two, three and four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", true},
      {"last scalar value", "\xf4\x8f\xbf\xbf", true},
      {"bad continuation", "\xc3\x28", false},
      {"cut short", "a\xe2\x82", false},
      {"surrogate", "\xed\xa0\x80", false},
      {"overlong", "\xc0\x80", false},
      {"overlong three bytes", "\xe0\x80\x80", false},
      {"above U+10FFFF", "\xf4\x90\x80\x80", false},
      {"stray continuation", "\x80", false},
      {"bad third byte", "\xe2\x82\x41", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nusk::io::Cursor<vesh::Slice<const u8>> r(fake::bytes_of(c.bytes));
    pilv::String s;
    auto got = r.read_to_string(s);
    EXPECT_EQ(got.is_ok(), c.text);
    // After a failure nothing is kept, not even the valid "a" in front of the character that was
    // cut short.
    EXPECT_EQ(s.len(), c.text ? c.bytes.size() : 0u);
  }
}
