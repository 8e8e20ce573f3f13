/*
 * Replays short sequences of writes against a LineWriter and checks where the bytes end up. A Case
 * gives the buffer size, the answers of the fake inner writer and the calls to make; check builds
 * the pair, sends the calls through run, and compares the results as text, the data offered to the
 * inner writer call by call, and what is still buffered at the end. The buffer carries over
 * between the calls of a case, so their order matters. The later tests cover formatting,
 * write_all_vectored and into_inner without the table.
 */
#include "nusk/io/line_writer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "buffered_outcome.hpp"
#include "fake_streams.hpp"
#include "pilv/fmt/format.hpp"
#include "vesh/fmt/format_string.hpp"

using namespace vesh::literals;
using fake::accept;
using fake::bytes_of;
using fake::fail;
using fake::FakeWriter;
using fake::interrupt;
using fake::outcome;
using fake::Step;
using fake::text_of;
using fake::zero;
using nusk::io::IoSlice;
using nusk::io::LineWriter;
using vesh::usize;

namespace {

using Strings = std::vector<std::string>;

// One call on the line writer: a plain write, a write_all or a vectored
// write of those pieces.
struct Op {
  // Write and All use parts[0] alone, so that piece must exist; Vectored takes any number of
  // pieces.
  enum Kind { Write, All, Vectored } kind;
  Strings parts;
};
Op write(std::string s) { return {Op::Write, {std::move(s)}}; }
Op write_all(std::string s) { return {Op::All, {std::move(s)}}; }
Op vectored(Strings parts) { return {Op::Vectored, std::move(parts)}; }

// Turning the result into text lets a count ("3"), a success ("ok") and an error ("os 5") share
// one list, although write and write_all return different types.
std::string run(LineWriter<FakeWriter &> &w, const Op &op) {
  switch (op.kind) {
    case Op::Write:
      return outcome(w.write(bytes_of(op.parts[0])));
    case Op::All:
      return outcome(w.write_all(bytes_of(op.parts[0])));
    case Op::Vectored:
      break;
  }
  std::vector<IoSlice> bufs;
  // The slices point at the strings inside op, so p has to be a reference: a copy would be gone
  // before the write.
  for (const std::string &p : op.parts) bufs.emplace_back(bytes_of(p));
  return outcome(w.write_vectored(vesh::Slice<const IoSlice>(bufs.data(), bufs.size())));
}

struct Case {
  const char *name;
  usize capacity;
  bool vectored;  // whether the inner writer has vectored writes
  // Answers of the inner writer, used up in order; once they run out, it takes whatever it is
  // offered.
  std::vector<Step> script;
  std::vector<Op> ops;
  Strings results;
  Strings offered;  // what the inner writer was given, call by call
  std::string buffered;
};

void check(const Case &c) {
  SCOPED_TRACE(c.name);
  FakeWriter inner(c.script, c.vectored);
  // w refers to inner instead of owning it, so the record kept by inner stays readable here while
  // w still holds its buffer.
  LineWriter<FakeWriter &> w(c.capacity, inner);
  Strings results;
  for (const Op &op : c.ops) results.push_back(run(w, op));
  EXPECT_EQ(results, c.results);
  EXPECT_EQ(inner.offered, c.offered);
  EXPECT_EQ(text_of(w.buffer()), c.buffered);
}

}  // namespace

TEST(LineWriter, PlainWrites) {
  // The lines are everything up to the last newline; the tail is taken only once they are fully
  // written. With capacity 4 and one byte accepted of "ab\ncdefgh\n", the 9 bytes left do not fit:
  // of the next four, "b\ncd", the part up to the newline is buffered, and the result is 1 + 2 =
  // 3. With two bytes accepted of "a\nbcdefgh\n", the next four are "bcde" without a newline, so
  // all four are kept and the result is 2 + 4 = 6.
  const Case cases[] = {
      {"text without a newline is buffered", 16, false, {}, {write("ab")}, {"2"}, {}, "ab"},
      {"a complete line goes through at once", 16, false, {}, {write("line\n")}, {"5"}, {"line\n"}, ""},
      {"all complete lines in one call, a partial one buffered",
       16,
       false,
       {},
       {write("one\ntwo\nthr")},
       {"11"},
       {"one\ntwo\n"},
       "thr"},
      {"buffered text goes out before the new lines",
       16,
       false,
       {},
       {write("ab"), write("c\nd")},
       {"2", "3"},
       {"ab", "c\n"},
       "d"},
      {"a buffer ending in a newline is flushed before more text",
       16,
       false,
       {accept(1)},
       {write("ab\n"), write("xy")},
       {"3", "2"},
       {"ab\n", "b\n"},
       "xy"},
      {"half the lines written: the rest of the lines is buffered, not the "
       "partial line",
       16,
       false,
       {accept(5)},
       {write("aaaa\nbbbb\ncc")},
       {"10"},
       {"aaaa\nbbbb\n"},
       "bbbb\n"},
      {"unwritten lines beyond the buffer: whole lines of one buffer's length",
       4,
       false,
       {accept(1)},
       {write("ab\ncdefgh\nij")},
       {"3"},
       {"ab\ncdefgh\n"},
       "b\n"},
      {"unwritten lines beyond the buffer, no newline in reach",
       4,
       false,
       {accept(2)},
       {write("a\nbcdefgh\nij")},
       {"6"},
       {"a\nbcdefgh\n"},
       "bcde"},
      {"all lines written, the tail takes what fits", 4, false, {}, {write("a\nbcdefg")}, {"6"}, {"a\n"}, "bcde"},
      {"inner writer takes nothing", 16, false, {zero()}, {write("ab\ncd")}, {"0"}, {"ab\n"}, ""},
      {"inner writer fails on the lines", 16, false, {fail(EIO)}, {write("ab\ncd")}, {"os 5"}, {"ab\n"}, ""},
      {"failed flush of earlier text keeps it and takes nothing",
       16,
       false,
       {fail(EPIPE)},
       {write("ab"), write("c\nd")},
       {"2", "os 32"},
       {"ab"},
       "ab"},
      {"interrupted lines are the caller's to retry", 16, false, {interrupt()}, {write("a\n")}, {"os 4"}, {"a\n"}, ""},
      {"long text without a newline goes straight through", 4, false, {}, {write("abcdefg")}, {"7"}, {"abcdefg"}, ""},
  };
  for (const Case &c : cases) check(c);
}

TEST(LineWriter, VectoredWrites) {
  // Slices up to the last one holding a newline go out together, the others are buffered. For
  // "x\n", "", "abc", "de", "f" with capacity 4 that gives 2 bytes written, then 3 and 1 buffered,
  // 6 in total; "f" finds no room. Unlike a plain write, a partly accepted set buffers nothing: 2
  // of the 4 bytes of "abc\n" taken is reported as 2.
  const Case cases[] = {
      {"lines in one vectored call, the slice behind them buffered",
       16,
       true,
       {},
       {vectored({"a", "b\n", "c"})},
       {"4"},
       {"ab\n"},
       "c"},
      {"without vectored writes only the first slice, as a plain write",
       16,
       false,
       {},
       {vectored({"a", "b\n", "c"})},
       {"1"},
       {},
       "a"},
      {"without vectored writes empty slices are skipped",
       16,
       false,
       {},
       {vectored({"", "x\n", "y"})},
       {"2"},
       {"x\n"},
       ""},
      {"only empty slices", 16, true, {}, {vectored({"", ""})}, {"0"}, {}, ""},
      {"no newline in any slice is buffered", 16, true, {}, {vectored({"ab", "cd"})}, {"4"}, {}, "abcd"},
      {"no newline flushes a completed line first",
       16,
       true,
       {accept(1)},
       {write("ab\n"), vectored({"x", "y"})},
       {"3", "2"},
       {"ab\n", "b\n"},
       "xy"},
      {"lines partly written: nothing buffered",
       16,
       true,
       {accept(2)},
       {vectored({"ab", "c\n", "d"})},
       {"2"},
       {"abc\n"},
       ""},
      {"tail slices stop at the first that gets nothing",
       4,
       true,
       {},
       {vectored({"x\n", "", "abc", "de", "f"})},
       {"6"},
       {"x\n"},
       "abcd"},
      {"earlier text is flushed before the lines",
       16,
       true,
       {},
       {write("ab"), vectored({"c\n", "d"})},
       {"2", "3"},
       {"ab", "c\n"},
       "d"},
      {"inner writer fails", 16, true, {fail(EIO)}, {vectored({"a\n", "b"})}, {"os 5"}, {"a\n"}, ""},
      {"inner writer takes nothing", 16, true, {zero()}, {vectored({"a\n", "b"})}, {"0"}, {"a\n"}, ""},
  };
  for (const Case &c : cases) check(c);
}

TEST(LineWriter, WriteAll) {
  // Buffered text and new lines share one write when they fit: "x" and "ab\n" are 4 bytes of 16.
  // With capacity 4, "x" and "abcdef\n" would be 8, so "x" is sent first and the lines follow
  // directly. An inner writer that takes 0 bytes is an error here, where a plain write returns the
  // 0.
  const Case cases[] = {
      {"no newline is buffered", 16, false, {}, {write_all("abc")}, {"ok"}, {}, "abc"},
      {"empty buffer: the lines go to the inner write_all",
       16,
       false,
       {accept(1)},
       {write_all("ab\ncd")},
       {"ok"},
       {"ab\n", "b\n"},
       "cd"},
      {"buffered text and the new lines leave in one write",
       16,
       false,
       {},
       {write_all("x"), write_all("ab\ncd")},
       {"ok", "ok"},
       {"xab\n"},
       "cd"},
      {"a completed line left behind is flushed before more text",
       16,
       false,
       {accept(1)},
       {write("ab\n"), write_all("cd")},
       {"3", "ok"},
       {"ab\n", "b\n"},
       "cd"},
      {"lines larger than the buffer behind buffered text",
       4,
       false,
       {},
       {write_all("x"), write_all("abcdef\ng")},
       {"ok", "ok"},
       {"x", "abcdef\n"},
       "g"},
      {"a failure is returned", 16, false, {fail(EIO)}, {write_all("a\nb")}, {"os 5"}, {"a\n"}, ""},
      {"a writer that stops taking",
       16,
       false,
       {zero()},
       {write_all("a\nb")},
       {"WriteZero: failed to write whole buffer"},
       {"a\n"},
       ""},
  };
  for (const Case &c : cases) check(c);
}

TEST(LineWriter, FormattedLinesGoOutWhole) {
  FakeWriter inner;
  LineWriter<FakeWriter &> w(inner);
  EXPECT_EQ(w.capacity(), 1024u);
  EXPECT_EQ(outcome(w.write_fmt("x = {}, y = {}\n"_f, 1, 2)), "ok");
  // The pieces are buffered and the final newline sends them in one write.
  EXPECT_EQ(inner.offered, Strings{"x = 1, y = 2\n"});
  EXPECT_EQ(outcome(w.write_fmt("partial {}"_f, 3)), "ok");
  // Without a newline the text stays in the buffer until the explicit flush below.
  EXPECT_EQ(text_of(w.buffer()), "partial 3");
  EXPECT_EQ(outcome(w.flush()), "ok");
  EXPECT_EQ(inner.text, "x = 1, y = 2\npartial 3");
  // The one inner flush comes from w.flush(); sending the completed line wrote to the inner writer
  // but did not flush it.
  EXPECT_EQ(inner.flushes, 1);
}

TEST(LineWriter, WriteAllVectoredLoopsOverTheLineRules) {
  // One byte is accepted first, so the loop must come back with "b\n" and "c"; the second round
  // sends the line and buffers the tail.
  FakeWriter inner({accept(1)}, true);
  LineWriter<FakeWriter &> w(16, inner);
  const std::string first = "ab\n", second = "c";
  IoSlice bufs[] = {IoSlice(bytes_of(first)), IoSlice(bytes_of(second))};
  EXPECT_EQ(outcome(w.write_all_vectored(bufs)), "ok");
  EXPECT_EQ(inner.text, "ab\n");
  EXPECT_EQ(text_of(w.buffer()), "c");
}

TEST(LineWriter, IntoInner) {
  LineWriter<FakeWriter> ok(FakeWriter{});
  ASSERT_EQ(outcome(ok.write(bytes_of("tail"))), "4");
  // into_inner has to write out the buffered "tail" before it hands over the inner writer, which
  // is why the text is found there.
  auto r = std::move(ok).into_inner();
  ASSERT_TRUE(r.is_ok());
  EXPECT_EQ(std::move(r).value_unchecked().text, "tail");

  LineWriter<FakeWriter> failing(FakeWriter({fail(EIO)}));
  ASSERT_EQ(outcome(failing.write(bytes_of("tail"))), "4");
  auto e = std::move(failing).into_inner();
  ASSERT_TRUE(e.is_err());
  // The error carries the writer as well as the cause, so it is formatted first and then consumed
  // to get the writer back.
  auto error = std::move(e).error_unchecked();
  pilv::String shown = pilv::fmt::format("{}"_f, error);
  EXPECT_EQ(std::string(shown.as_str().data(), shown.len()), "Input/output error (os error 5)");
  LineWriter<FakeWriter> back = std::move(error).into_inner();
  // The failed write took nothing, and the recovered writer still holds the text, so a caller can
  // try again without losing data.
  EXPECT_EQ(text_of(back.buffer()), "tail");
}
