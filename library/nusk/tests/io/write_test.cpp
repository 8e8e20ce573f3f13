/*
 * Pins down the write side of the io library: the loops behind write_all and write_all_vectored,
 * advancing of slices, formatted output and writing through a reference. A fake writer plays one
 * scripted step per call and counts the calls, so a test sees both the bytes that arrived and how
 * often the loop went round. Results are flattened to short strings, which lets success, OS errors
 * and the library's own errors share one table column.
 */
#include "nusk/io/write.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_streams.hpp"
#include "nusk/io/io_slice.hpp"
#include "panic_regex.hpp"
#include "test_sink.hpp"
#include "vesh/fmt/format_args.hpp"

using namespace vesh::literals;
using fake::accept;
using fake::FakeWriter;
using fake::fail;
using fake::interrupt;
using fake::Step;
using fake::zero;
using nusk::io::ErrorKind;
using nusk::io::IoSlice;
using vesh::u8;
using vesh::usize;

namespace {

// How a loop ended: "ok", "os <n>", or "<Kind>: <message>".
std::string outcome(const nusk::io::Result<void>& r) {
  if (r.is_ok()) return "ok";
  const nusk::io::Error& e = r.error_unchecked();
  // The OS code is checked before the kind, so a scripted EPIPE reads "os 32" and never as a kind
  // with a message.
  if (e.raw_os_error().is_some()) return "os " + std::to_string(*e.raw_os_error());
  vesh::str name = nusk::io::name(e.kind());
  return std::string(name.data(), name.len()) + ": " + fake::message_of(e);
}

}  // namespace

TEST(WriteAll, LoopsUntilDoneOrStuck) {
  struct Case {
    const char* name;
    std::string input;
    // One step per call; past the end of the script the writer takes all it is offered, which is
    // why an empty script means one complete write.
    std::vector<Step> script;
    std::string written;
    std::string result;
    // Interrupted calls count too: interrupt, 3 bytes, interrupt, then the last 2 bytes make 4.
    int calls;
  };
  // For empty input the scripted zero() would end in WriteZero if the writer were called, so "ok"
  // with 0 calls shows that the loop never starts.
  const Case cases[] = {
      {"at once", "hello", {}, "hello", "ok", 1},
      {"in pieces", "hello", {accept(2), accept(1), accept(9)}, "hello", "ok", 3},
      {"interrupted", "hello", {interrupt(), accept(3), interrupt()}, "hello", "ok", 4},
      {"writer takes nothing", "hello", {accept(2), zero()}, "he", "WriteZero: failed to write whole buffer", 2},
      {"writer fails", "hello", {accept(4), fail(EPIPE)}, "hell", "os 32", 2},
      {"empty input", "", {zero()}, "", "ok", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeWriter w(c.script);
    EXPECT_EQ(outcome(w.write_all(fake::bytes_of(c.input))), c.result);
    EXPECT_EQ(w.text, c.written);
    EXPECT_EQ(w.calls, c.calls);
  }
}

TEST(WriteAllVectored, AdvancesTheSlicesInPlace) {
  struct Case {
    const char* name;
    std::vector<std::string> parts;
    std::vector<Step> script;
    std::string written;
    std::string result;
    int calls;
  };
  // In "across slices", 3 bytes cover "ab", the empty slice and "c"; after the interruption come
  // "d" and then "ef", 4 calls in all. Lists with nothing to write must finish before reaching the
  // scripted zero().
  const Case cases[] = {
      {"only empty slices", {"", "", ""}, {zero()}, "", "ok", 0},
      {"no slices", {}, {zero()}, "", "ok", 0},
      {"across slices", {"ab", "", "cde", "f"}, {accept(3), interrupt(), accept(1), accept(9)}, "abcdef", "ok", 4},
      {"stuck", {"ab", "cd"}, {accept(3), zero()}, "abc", "WriteZero: failed to write whole buffer", 2},
      {"fails", {"ab", "cd"}, {fail(ENOSPC)}, "", "os 28", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<IoSlice> slices;
    // The slices only point into the strings of c.parts, which outlive them because the table
    // lives for the whole test.
    for (const std::string& p : c.parts) slices.emplace_back(fake::bytes_of(p));
    // With true the fake reports that it supports vectored writes.
    FakeWriter w(c.script, true);
    EXPECT_EQ(outcome(w.write_all_vectored(vesh::Slice<IoSlice>(slices.data(), slices.size()))), c.result);
    EXPECT_EQ(w.text, c.written);
    EXPECT_EQ(w.calls, c.calls);
  }

  // The slices show what is left: 3 of "ab", "cd" were written.
  std::string a = "ab", b = "cd";
  IoSlice two[] = {IoSlice(fake::bytes_of(a)), IoSlice(fake::bytes_of(b))};
  FakeWriter w({accept(3), zero()}, true);
  (void)w.write_all_vectored(two);
  // The first slice is used up and the second has moved past "c", so a caller can't reuse its
  // array as if it still held the full text.
  EXPECT_EQ(fake::text_of(two[1].as_slice()), "d");
}

TEST(IoSliceAdvance, DropsCoveredSlicesAndMovesTheFront) {
  std::string a = "ab", c = "cde";
  struct Case {
    usize n;
    std::vector<std::string> left;
  };
  // Advancing by 2 uses up "ab" and also drops the empty slice behind it; 4 goes on two bytes into
  // "cde" and leaves "e"; 5 leaves no slices.
  const Case cases[] = {
      {0, {"ab", "", "cde"}}, {1, {"b", "", "cde"}}, {2, {"cde"}}, {4, {"e"}}, {5, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.n);
    // Built anew for each case, because advance changes the slices in place.
    IoSlice bufs[] = {IoSlice(fake::bytes_of(a)), IoSlice(vesh::Slice<const u8>()), IoSlice(fake::bytes_of(c))};
    vesh::Slice<IoSlice> rest = IoSlice::advance(bufs, k.n);
    std::vector<std::string> got;
    for (const IoSlice& s : rest) got.push_back(fake::text_of(s.as_slice()));
    EXPECT_EQ(got, k.left);
  }
  // Leading empty slices go with an advance by 0.
  IoSlice empties[] = {IoSlice(vesh::Slice<const u8>()), IoSlice(fake::bytes_of(a))};
  EXPECT_EQ(IoSlice::advance(empties, 0).len(), 1u);
}

TEST(IoSliceAdvanceDeathTest, BeyondTheBuffersPanics) {
  std::string a = "ab";
  IoSlice bufs[] = {IoSlice(fake::bytes_of(a))};
  EXPECT_DEATH((void)IoSlice::advance(bufs, 3), test_support::panic_regex("advancing IoSlice beyond its length"));
  // C++ has no arrays of length zero, so the empty list is a slice of length 0 over one unused
  // element.
  nusk::io::IoSliceMut none[1];
  EXPECT_DEATH((void)nusk::io::IoSliceMut::advance(vesh::Slice<nusk::io::IoSliceMut>(none, 0), 1),
               test_support::panic_regex("advancing IoSlice beyond its length"));
}

TEST(IoSlice, LaysOutAsIovecAndDebugPrintsItsBytes) {
  // Equal size and field order let an array of IoSlice be passed where the system expects an array
  // of iovec.
  static_assert(offsetof(::iovec, iov_base) == 0 && sizeof(IoSlice) == 2 * sizeof(void*));
  u8 bytes[] = {1, 2, 3};
  IoSlice s(bytes);
  const ::iovec* raw = reinterpret_cast<const ::iovec*>(&s);
  EXPECT_EQ(raw->iov_base, static_cast<void*>(bytes));
  EXPECT_EQ(raw->iov_len, 3u);
  test_support::StringSink sink;
  ASSERT_TRUE(vesh::fmt::write(sink, "{:?} {:?}"_f, s, nusk::io::IoSliceMut(bytes)).is_ok());
  EXPECT_EQ(sink.text, "[1, 2, 3] [1, 2, 3]");
}

namespace {
// A value whose formatting fails by itself.
struct Broken {
  // Fails without touching the writer, so there is no writer error to report in its place.
  vesh::fmt::Result display(vesh::fmt::Formatter&) const { return vesh::Err(vesh::fmt::Error{}); }
};
}  // namespace

TEST(WriteFmt, KeepsTheWritersError) {
  FakeWriter ok;
  ASSERT_TRUE(ok.write_fmt("{} + {} = {:>3}"_f, 1, 2, 3).is_ok());
  EXPECT_EQ(ok.text, "1 + 2 =   3");

  FakeWriter formatting_fails;
  EXPECT_EQ(outcome(formatting_fails.write_fmt("a{}b"_f, Broken{})), "Other: formatter error");
  // Output before the failing argument stays written; the "b" after it is never reached.
  EXPECT_EQ(formatting_fails.text, "a");

  // The second piece fails: the writer's own error comes back, not a
  // formatting error.
  FakeWriter writer_fails({accept(9), fail(EPIPE)});
  // "first " is 6 bytes and fits the accept(9) step, so the digits are what meets EPIPE.
  EXPECT_EQ(outcome(writer_fails.write_fmt("first {}"_f, 12345)), "os 32");

  FakeWriter stuck({zero()});
  EXPECT_EQ(outcome(stuck.write_fmt("x{}"_f, 1)), "WriteZero: failed to write whole buffer");
}

TEST(WriteRef, ForwardsToTheWriterAndThroughBoxes) {
  // accept(1) forces a short write, so "boxed" arrives as "b" and then "oxed".
  auto boxed = pilv::Box<FakeWriter>::make(std::vector<Step>{accept(1)}, true);
  nusk::io::WriteRef w(boxed);
  EXPECT_TRUE(w.is_write_vectored());
  ASSERT_TRUE(w.write_all(fake::bytes_of("boxed")).is_ok());
  ASSERT_TRUE(w.write_fmt("{}!"_f, 7).is_ok());
  ASSERT_TRUE(w.flush().is_ok());
  EXPECT_EQ(boxed->text, "boxed7!");

  // A writer's own write_all runs, also when reached through a reference.
  struct Counting : nusk::io::Write<Counting> {
    int write_alls = 0;
    // Takes everything without counting, so a default write_all looping over this would succeed
    // but leave write_alls unchanged.
    nusk::io::Result<usize> write(vesh::Slice<const u8> b) { return vesh::Ok(b.len()); }
    nusk::io::Result<void> flush() { return vesh::Ok(); }
    nusk::io::Result<void> write_all(vesh::Slice<const u8>) {
      ++write_alls;
      return vesh::Ok();
    }
  };
  Counting c;
  ASSERT_TRUE(c.write_fmt("{}{}"_f, "a", "b").is_ok());
  int after_fmt = c.write_alls;
  // Only a lower bound, since how many pieces the formatter writes is not fixed here.
  EXPECT_GE(after_fmt, 2);
  nusk::io::WriteRef cr(c);
  ASSERT_TRUE(cr.write_all(fake::bytes_of("x")).is_ok());
  EXPECT_EQ(c.write_alls, after_fmt + 1);
}

TEST(WriteRef, AByteVectorAppendsEveryWrite) {
  pilv::Vec<u8> v;
  // A byte already present shows that writes go to the end and overwrite nothing.
  v.push('>');
  nusk::io::WriteRef w(v);
  ASSERT_TRUE(w.write_all(fake::bytes_of("ab")).is_ok());
  std::string c = "cd", e = "e";
  IoSlice bufs[] = {IoSlice(fake::bytes_of(c)), IoSlice(fake::bytes_of(e))};
  auto n = w.write_vectored(bufs);
  ASSERT_TRUE(n.is_ok());
  // Both slices are taken in a single call, 2 + 1 bytes.
  EXPECT_EQ(n.value_unchecked(), 3u);
  ASSERT_TRUE(w.write_fmt("{:03}"_f, 7).is_ok());
  EXPECT_EQ(fake::text_of(v.as_slice()), ">abcde007");
}
