// Readers and writers that report more bytes than they were given, under
// every loop and adaptor of the library: each must panic with the message
// of the impossible count, before the count touches memory (the sanitizer
// builds catch any read, write or move past a buffer on the way).
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fake_streams.hpp"
#include "nusk/io/buf_reader.hpp"
#include "nusk/io/buf_writer.hpp"
#include "nusk/io/copy.hpp"
#include "nusk/io/cursor.hpp"
#include "nusk/io/line_writer.hpp"
#include "nusk/panic.hpp"
#include "pilv/fmt/format.hpp"
#include "panic_regex.hpp"
#include "vesh/fmt/format_args.hpp"

using namespace vesh::literals;
using nusk::io::IoSlice;
using nusk::io::IoSliceMut;
using vesh::u8;
using vesh::usize;

namespace {

// Claims `extra` bytes more than each buffer holds; touches none of them.
struct OverReader : nusk::io::Read<OverReader> {
  // With this default the expected claims are the buffer length plus 100, such as 104 for a buffer
  // of 4.
  usize extra = 100;
  nusk::io::Result<usize> read(vesh::Slice<u8> buf) { return vesh::Ok(buf.len() + extra); }
};

// Claims 5 bytes more than each write offered. A vectored one claims it of
// the whole set of buffers.
struct OverWriter : nusk::io::Write<OverWriter> {
  // Off, a vectored write falls back to write, which sees a single buffer, so the claim concerns
  // that one alone. On, it covers the sum of the buffers: "abc" and "def" give 6 + 5 = 11.
  bool vectored = false;
  int calls = 0;
  nusk::io::Result<usize> write(vesh::Slice<const u8> buf) {
    ++calls;
    return vesh::Ok(buf.len() + 5);
  }
  nusk::io::Result<usize> write_vectored(vesh::Slice<const IoSlice> bufs) {
    if (!vectored) return nusk::io::detail::default_write_vectored(*this, bufs);
    ++calls;
    usize total = 0;
    for (const IoSlice& b : bufs) total += b.len();
    return vesh::Ok(total + 5);
  }
  // Adaptors ask this before passing on a whole set of buffers, so it must agree with the branch
  // in write_vectored.
  bool is_write_vectored() const { return vectored; }
  nusk::io::Result<void> flush() { return vesh::Ok(); }
};

// Records the message of each panic instead of printing it.
class MisbehavingStreams : public testing::Test {
 protected:
  // An override may not have a looser exception specification than the non-throwing destructor of
  // testing::Test. Spelling out noexcept keeps that true even if the destructor of a member could
  // throw.
  ~MisbehavingStreams() noexcept override {}
  void SetUp() override {
    previous_.emplace(nusk::panic::take_hook());
    // The hook captures this, so it must not outlive the fixture; TearDown puts the earlier hook
    // back in its place.
    nusk::panic::set_hook([this](const vesh::panic::PanicInfo& info) {
      // A panic carries either a formatted message or just a payload, and both have to end up as
      // comparable text.
      pilv::String text = info.message().is_some()
                              ? pilv::fmt::format("{}"_f, *info.message())
                              : pilv::String(nusk::panic::payload_as_str(info.payload()).unwrap_or(""));
      message_ = std::string(text.as_str().data(), text.len());
    });
  }
  void TearDown() override { nusk::panic::set_hook(std::move(*previous_)); }

  // The message `run` panicked with, or "no panic".
  std::string panic_of(const std::function<void()>& run) {
    // Set before each run, so that a case that returns normally does not show the message of the
    // case before it.
    message_ = "no panic";
    (void)nusk::panic::catch_unwind([&] { run(); });
    // The hook runs while the panic is being raised, before catch_unwind returns, so the message
    // is in place by now.
    return message_;
  }

 private:
  std::optional<nusk::panic::Hook> previous_;
  std::string message_;
};

// Here and in write_claim, n is the reported count and len the size of the buffer offered in that
// call. The texts are compared in full, so a change of wording in the library must be repeated
// here.
std::string read_claim(usize n, usize len) {
  return "a reader reported " + std::to_string(n) + " bytes read into a buffer of " + std::to_string(len);
}
std::string write_claim(usize n, usize len) {
  return "a writer reported " + std::to_string(n) + " bytes written from a buffer of " + std::to_string(len);
}

}  // namespace

TEST_F(MisbehavingStreams, ReadersThatClaimTooMuchPanic) {
  struct Case {
    const char* name;
    std::function<void()> run;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"read_to_end",
       [] {
         OverReader r;
         // The vector starts without storage; read_to_end makes 32 bytes of room and offers them,
         // hence 32 + 100 = 132.
         pilv::Vec<u8> v;
         (void)r.read_to_end(v);
       },
       read_claim(132, 32)},
      {"read_to_string",
       [] {
         OverReader r;
         pilv::String s;
         (void)r.read_to_string(s);
       },
       read_claim(132, 32)},
      {"read_exact",
       [] {
         OverReader r;
         u8 buf[8];
         (void)r.read_exact(buf);
       },
       read_claim(108, 8)},
      {"read_vectored into the first buffer",
       [] {
         OverReader r;
         u8 a[4], b[8];
         // The default vectored read passes on the first non-empty buffer, so the limit is the 4
         // bytes of a, not the 12 of both.
         IoSliceMut bufs[] = {IoSliceMut(a), IoSliceMut(b)};
         (void)r.read_vectored(bufs);
       },
       read_claim(104, 4)},
      {"copy",
       [] {
         // The claim of 8292 is measured against the 8192 bytes that copy reads into, before
         // anything is handed to out.
         OverReader r;
         pilv::Vec<u8> out;
         (void)nusk::io::copy(r, out);
       },
       read_claim(8292, 8192)},
      {"BufReader::fill_buf",
       [] {
         // Filling the internal buffer offers its full 8 bytes.
         nusk::io::BufReader<OverReader> r(8, OverReader{});
         (void)r.fill_buf();
       },
       read_claim(108, 8)},
      {"BufReader::read_line",
       [] {
         nusk::io::BufReader<OverReader> r(8, OverReader{});
         pilv::String line;
         (void)r.read_line(line);
       },
       read_claim(108, 8)},
      {"BufReader::read past the buffer",
       [] {
         nusk::io::BufReader<OverReader> r(8, OverReader{});
         // Larger than the 8-byte internal buffer, which is still empty, so the read bypasses it:
         // the message names 16 bytes, not 8.
         u8 big[16];
         (void)r.read(big);
       },
       read_claim(116, 16)},
      {"BufReader::read_vectored past the buffer",
       [] {
         nusk::io::BufReader<OverReader> r(8, OverReader{});
         u8 a[8], b[8];
         // Together the two hold 16 bytes, enough to bypass the internal buffer, yet the reader's
         // default vectored read offers a alone, so the message names 8.
         IoSliceMut bufs[] = {IoSliceMut(a), IoSliceMut(b)};
         (void)r.read_vectored(bufs);
       },
       read_claim(108, 8)},
      {"Take",
       [] {
         OverReader r;
         // Take shortens the buffer to its limit of 4 and the count is checked against that, not
         // against the 8 bytes here.
         u8 buf[8];
         (void)r.take(4).read(buf);
       },
       read_claim(104, 4)},
      {"Chain, first reader",
       [] {
         OverReader a;
         nusk::io::Cursor<vesh::Slice<const u8>> b("b");
         u8 buf[8];
         (void)a.chain(b).read(buf);
       },
       read_claim(108, 8)},
      {"Chain, second reader",
       [] {
         nusk::io::Cursor<vesh::Slice<const u8>> a("");
         // A claim of 108 for 8 bytes can only come from b, so the chain has moved on after a
         // reported its end.
         OverReader b;
         u8 buf[8];
         (void)a.chain(b).read(buf);
       },
       read_claim(108, 8)},
      {"Bytes",
       [] {
         // Bytes reads through a one-byte buffer, so the claim is 1 + 100.
         OverReader r;
         (void)r.bytes().next();
       },
       read_claim(101, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(panic_of(c.run), c.message);
  }
}

TEST_F(MisbehavingStreams, WritersThatClaimTooMuchPanic) {
  struct Case {
    const char* name;
    std::function<void()> run;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"write_all", [] { (void)OverWriter{}.write_all("hello"); }, write_claim(10, 5)},
      {"write_fmt", [] { (void)OverWriter{}.write_fmt("{}"_f, 12345); }, write_claim(10, 5)},
      {"write_vectored through write",
       [] {
         OverWriter w;
         // Only "ab" reaches write, giving 2 + 5 = 7 out of 2.
         IoSlice bufs[] = {IoSlice("ab"), IoSlice("cde")};
         (void)w.write_vectored(bufs);
       },
       write_claim(7, 2)},
      {"write_all_vectored through write",
       [] {
         OverWriter w;
         // The check has to come before the slices are advanced by the count: 7 is more than the 5
         // bytes of both together.
         IoSlice bufs[] = {IoSlice("ab"), IoSlice("cde")};
         (void)w.write_all_vectored(bufs);
       },
       write_claim(7, 2)},
      {"copy",
       [] {
         nusk::io::Cursor r("hello");
         OverWriter w;
         (void)nusk::io::copy(r, w);
       },
       write_claim(10, 5)},
      {"BufWriter::flush",
       [] {
         OverWriter inner;
         // The 3 bytes fit in the buffer, so write_all does not reach the inner writer; the claim
         // of 8 arises in flush.
         nusk::io::BufWriter<OverWriter&> w(16, inner);
         (void)w.write_all("abc");
         (void)w.flush();
       },
       write_claim(8, 3)},
      {"BufWriter::into_inner",
       [] {
         // into_inner writes out the buffer first, so it meets the same claim as flush.
         nusk::io::BufWriter<OverWriter> w(16, OverWriter{});
         (void)w.write_all("abc");
         (void)std::move(w).into_inner();
       },
       write_claim(8, 3)},
      {"BufWriter::write past the buffer",
       [] {
         OverWriter inner;
         // Six bytes exceed the capacity of 4 and go straight to the inner writer, which claims
         // 11.
         nusk::io::BufWriter<OverWriter&> w(4, inner);
         (void)w.write("abcdef");
       },
       write_claim(11, 6)},
      {"BufWriter::write_vectored past the buffer",
       [] {
         OverWriter inner;
         // Needed for the set to be passed on whole; otherwise the claim would be about a single
         // buffer.
         inner.vectored = true;
         nusk::io::BufWriter<OverWriter&> w(4, inner);
         IoSlice bufs[] = {IoSlice("abc"), IoSlice("def")};
         (void)w.write_vectored(bufs);
       },
       write_claim(11, 6)},
      {"LineWriter::write of lines",
       [] {
         OverWriter inner;
         // The line "one\n" is offered on its own, so 4 + 5 = 9; "two" would be buffered after it.
         nusk::io::LineWriter<OverWriter&> w(16, inner);
         (void)w.write("one\ntwo");
       },
       write_claim(9, 4)},
      {"LineWriter::write_vectored of lines",
       [] {
         OverWriter inner;
         inner.vectored = true;
         nusk::io::LineWriter<OverWriter&> w(16, inner);
         // The newline is in the second slice, so the first two are offered as a set of 3 bytes,
         // and "c" stays out of the count.
         IoSlice bufs[] = {IoSlice("a"), IoSlice("b\n"), IoSlice("c")};
         (void)w.write_vectored(bufs);
       },
       write_claim(8, 3)},
      {"LineWriter::write_all behind buffered text",
       [] {
         OverWriter inner;
         // "ab" is buffered, then joined by "c\n" and sent in one write of 4 bytes, which is
         // claimed as 9.
         nusk::io::LineWriter<OverWriter&> w(16, inner);
         (void)w.write_all("ab");
         (void)w.write_all("c\nd");
       },
       write_claim(9, 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(panic_of(c.run), c.message);
  }
}

// The destructor's flush meets the same check; a panic leaving a
// destructor ends the process, after the report.
TEST(MisbehavingStreamsDeathTest, ABufWriterDroppedOverALiarPanics) {
  // This test does without the fixture on purpose of the check: EXPECT_DEATH matches the standard
  // error of a child process, and the recording hook would keep the report from being printed.
  EXPECT_DEATH(
      {
        nusk::io::BufWriter<OverWriter> w(16, OverWriter{});
        (void)w.write_all("abc");
      },
      test_support::panic_regex(write_claim(8, 3)));
}

// Claims a byte it never appended; the piece is then simply empty.
TEST(MisbehavingSplit, APieceClaimedButNeverAppendedIsEmpty) {
  struct Claims : nusk::io::BufRead<Claims> {
    int left = 1;
    nusk::io::Result<usize> read(vesh::Slice<u8>) { return vesh::Ok(usize{0}); }
    nusk::io::Result<vesh::Slice<const u8>> fill_buf() { return vesh::Ok(vesh::Slice<const u8>()); }
    void consume(usize) {}
    // Replaces the default so that split sees a count of 1 on the first call and 0 afterwards,
    // while the vector stays untouched.
    nusk::io::Result<usize> read_until(u8, pilv::Vec<u8>&) { return vesh::Ok(usize(left-- > 0 ? 1 : 0)); }
  };
  Claims r;
  auto pieces = r.split(',');
  auto first = pieces.next();
  ASSERT_TRUE(first.is_some() && first->is_ok());
  // The end of a piece must be judged by the bytes present, not by the count; removing a delimiter
  // on the strength of the count alone would reach into an empty vector.
  EXPECT_TRUE(first->value_unchecked().is_empty());
  EXPECT_TRUE(pieces.next().is_none());
}
