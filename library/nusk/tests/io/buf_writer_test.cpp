/*
 * Runs a buffered writer over a scripted inner writer and compares three things: the result of
 * each call, the bytes still held, and the slices the inner writer was offered. The buffered
 * writer mostly borrows the inner one, so a test can still look at it after the buffered writer is
 * gone. Several tests close an inner scope first, because the destructor itself may write. Scripts
 * are used up one step per inner write call, so the number and order of those calls matter as much
 * as the bytes.
 */
#include "nusk/io/buf_writer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "buffered_outcome.hpp"
#include "fake_streams.hpp"
#include "nusk/panic.hpp"
#include "pilv/fmt/format.hpp"
#include "vesh/fmt/format_string.hpp"

using namespace vesh::literals;
using fake::accept;
using fake::bytes_of;
using fake::fail;
using fake::FakeWriter;
using fake::interrupt;
using fake::outcome;
using fake::panic_now;
using fake::Step;
using fake::text_of;
using fake::zero;
using nusk::io::BufWriter;
using nusk::io::IoSlice;
using vesh::usize;

namespace {

using Strings = std::vector<std::string>;

// Gives the plain display text, which carries no error kind, unlike `describe`.
std::string display(const nusk::io::IntoInnerError<BufWriter<FakeWriter>> &value) {
  pilv::String s = pilv::fmt::format("{}"_f, value);
  return std::string(s.as_str().data(), s.len());
}

}  // namespace

TEST(BufWriter, WritesBufferFlushOrGoStraightThrough) {
  struct Case {
    const char *name;
    Strings writes;
    std::vector<Step> script;
    Strings results;
    Strings offered;  // what the inner writer was given, call by call
    std::string buffered;
  };
  // The capacity is 4 in each case. After "abc", "de" would make 5 bytes, so "abc" goes out first
  // and "de" is kept; "ab" and "cd" make exactly 4 and stay. In the interrupted case the retry
  // offers "abc" again, accept(1) takes "a", and accept(5) is cut to the 2 bytes left.
  const Case cases[] = {
      {"small write is buffered", {"abc"}, {}, {"3"}, {}, "abc"},
      {"what does not fit flushes first", {"abc", "de"}, {}, {"3", "2"}, {"abc"}, "de"},
      {"filling the buffer exactly does not flush", {"ab", "cd"}, {}, {"2", "2"}, {}, "abcd"},
      {"as large as the buffer goes straight through", {"wxyz"}, {}, {"4"}, {"wxyz"}, ""},
      {"large write after buffered bytes", {"a", "bcdef"}, {}, {"1", "5"}, {"a", "bcdef"}, ""},
      {"straight write reports a short count", {"abcdef"}, {accept(2)}, {"2"}, {"abcdef"}, ""},
      {"failed flush takes none of the input", {"abc", "de"}, {fail(EIO)}, {"3", "os 5"}, {"abc"}, "abc"},
      {"interrupted flush is retried",
       {"abc", "de"},
       {interrupt(), accept(1), accept(5)},
       {"3", "2"},
       {"abc", "abc", "bc"},
       "de"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    FakeWriter inner(c.script);
    {
      // The scope ends before the last check so that the destructor's write can be seen.
      BufWriter<FakeWriter &> w(4, inner);
      Strings results;
      for (const std::string &s : c.writes) results.push_back(outcome(w.write(bytes_of(s))));
      EXPECT_EQ(results, c.results);
      EXPECT_EQ(inner.offered, c.offered);
      EXPECT_EQ(text_of(w.buffer()), c.buffered);
      EXPECT_FALSE(w.panicked());
      // Cleared so that the list afterwards holds only what the destructor offers.
      inner.offered.clear();
    }
    // The destructor flushed what was left.
    if (!c.buffered.empty()) {
      EXPECT_EQ(inner.offered, Strings{c.buffered});
    }
  }
}

TEST(BufWriter, FlushKeepsWhatTheInnerWriterRefused) {
  struct Case {
    const char *name;
    std::vector<Step> script;
    std::string result;
    std::string buffered;
    // Stays 0 when bytes are left over: the inner flush is reached only once the buffer is empty.
    int inner_flushes;
  };
  // For "abcdef", accept(2) then zero() leaves "cdef", and accept(5) then an error leaves "f".
  // ENOSPC is 28 on Linux.
  const Case cases[] = {
      {"all taken", {accept(2), accept(9)}, "ok", "", 1},
      {"writer takes nothing", {accept(2), zero()}, "WriteZero: failed to write the buffered data", "cdef", 0},
      {"writer fails", {accept(5), fail(ENOSPC)}, "os 28", "f", 0},
      {"interrupted", {interrupt(), interrupt(), accept(3)}, "ok", "", 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    FakeWriter inner(c.script);
    BufWriter<FakeWriter &> w(8, inner);
    // Six bytes fit in 8, so no script step is used up before the flush.
    ASSERT_EQ(outcome(w.write(bytes_of("abcdef"))), "6");
    EXPECT_EQ(outcome(w.flush()), c.result);
    EXPECT_EQ(text_of(w.buffer()), c.buffered);
    EXPECT_EQ(inner.flushes, c.inner_flushes);
    // Bytes taken plus bytes kept must give back the input, so none is lost or sent twice.
    EXPECT_EQ(inner.text + c.buffered, "abcdef");
  }
}

TEST(BufWriter, WriteAllAndWriteToBuf) {
  FakeWriter inner({accept(2), accept(2)});
  BufWriter<FakeWriter &> w(4, inner);
  // A large write_all loops in the inner writer.
  EXPECT_EQ(outcome(w.write_all(bytes_of("abcdef"))), "ok");
  EXPECT_EQ(inner.offered, (Strings{"abcdef", "cdef", "ef"}));
  EXPECT_EQ(outcome(w.write_all(bytes_of("gh"))), "ok");
  EXPECT_EQ(text_of(w.buffer()), "gh");
  // write_to_buf takes what fits and never flushes.
  EXPECT_EQ(w.write_to_buf(bytes_of("ijk")), 2u);
  // "gh" left room for two bytes, "ij" filled it, and a full buffer takes 0.
  EXPECT_EQ(w.write_to_buf(bytes_of("l")), 0u);
  EXPECT_EQ(text_of(w.buffer()), "ghij");
  // The three calls all come from the large write_all.
  EXPECT_EQ(inner.calls, 3);
}

TEST(BufWriter, VectoredWrites) {
  struct Case {
    const char *name;
    bool vectored;
    Strings parts;
    std::string result;
    Strings offered;
    std::string buffered;
  };
  // With capacity 4, the total decides: 2 + 2 + 1 = 5 goes to the inner writer. In the last case
  // the total is also 5, so "ab" is passed on although 2 bytes alone would fit.
  const Case cases[] = {
      {"small slices are buffered in order", true, {"a", "", "bc"}, "3", {}, "abc"},
      {"large total goes to the inner vectored write", true, {"ab", "cd", "e"}, "5", {"abcde"}, ""},
      {"an inner writer without vectored writes takes the first slice", false, {"", "ab", "cde"}, "2", {"ab"}, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    FakeWriter inner({}, c.vectored);
    BufWriter<FakeWriter &> w(4, inner);
    EXPECT_EQ(w.is_write_vectored(), c.vectored);
    std::vector<IoSlice> bufs;
    for (const std::string &p : c.parts) bufs.emplace_back(bytes_of(p));
    EXPECT_EQ(outcome(w.write_vectored(vesh::Slice<const IoSlice>(bufs.data(), bufs.size()))), c.result);
    EXPECT_EQ(inner.offered, c.offered);
    EXPECT_EQ(text_of(w.buffer()), c.buffered);
  }
}

TEST(BufWriter, DroppingWithAFailingWriterLosesTheBytesQuietly) {
  FakeWriter inner({fail(EIO), fail(EIO)});
  {
    BufWriter<FakeWriter &> w(16, inner);
    ASSERT_EQ(outcome(w.write(bytes_of("lost"))), "4");
  }
  // One call only: an error other than an interruption is not retried, so the second scripted
  // failure stays unused.
  EXPECT_EQ(inner.calls, 1);
  EXPECT_EQ(inner.text, "");
}

TEST(BufWriter, IntoInner) {
  BufWriter<FakeWriter> w(FakeWriter{});
  EXPECT_EQ(w.capacity(), 8192u);
  ASSERT_EQ(outcome(w.write(bytes_of("kept"))), "4");
  auto ok = std::move(w).into_inner();
  ASSERT_TRUE(ok.is_ok());
  FakeWriter back = std::move(ok).value_unchecked();
  EXPECT_EQ(back.text, "kept");

  // Takes "a", then reports 0, which turns into a WriteZero error with "bc" still held.
  BufWriter<FakeWriter> failing(8, FakeWriter({accept(1), zero()}));
  ASSERT_EQ(outcome(failing.write(bytes_of("abc"))), "3");
  auto err = std::move(failing).into_inner();
  ASSERT_TRUE(err.is_err());
  auto e = std::move(err).error_unchecked();
  EXPECT_EQ(display(e), "failed to write the buffered data");
  EXPECT_EQ(fake::describe(e.error()), "WriteZero: failed to write the buffered data");
  // The writer comes back with the bytes it could not write; its next
  // flush succeeds because the inner writer now takes everything.
  BufWriter<FakeWriter> again = std::move(e).into_inner();
  EXPECT_EQ(text_of(again.buffer()), "bc");
  EXPECT_EQ(outcome(again.flush()), "ok");
  // The "a" from the first attempt is there once, followed by the recovered "bc".
  EXPECT_EQ(again.get_ref().text, "abc");
}

TEST(BufWriter, FormattedWritesAreBuffered) {
  FakeWriter inner;
  BufWriter<FakeWriter &> w(64, inner);
  EXPECT_EQ(outcome(w.write_fmt("{} + {} = {}\n"_f, 1, 2, 3)), "ok");
  EXPECT_EQ(inner.calls, 0);
  EXPECT_EQ(text_of(w.buffer()), "1 + 2 = 3\n");
}

TEST(BufWriter, AWriterThatUnwindsIsNotWrittenAgain) {
  // Writing "de" after "abc" exceeds 4 and forces a flush: its first inner call takes "a", its
  // second panics.
  FakeWriter inner({accept(1), panic_now()});
  {
    BufWriter<FakeWriter &> w(4, inner);
    ASSERT_EQ(outcome(w.write(bytes_of("abc"))), "3");
    auto r = nusk::panic::catch_unwind([&] { (void)w.write(bytes_of("de")); });
    ASSERT_TRUE(r.is_err());
    EXPECT_TRUE(w.panicked());
    // The byte accepted before the panic left the buffer; the rest stayed.
    EXPECT_EQ(text_of(w.buffer()), "bc");
    EXPECT_EQ(inner.calls, 2);
  }
  // The destructor did not flush into the writer that unwound.
  EXPECT_EQ(inner.calls, 2);
  // The script is used up by now, so another flush would have been accepted and would show here as
  // "abc".
  EXPECT_EQ(inner.text, "a");
}
