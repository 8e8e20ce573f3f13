/*
 * Runs copy between scripted readers and writers, then reads from, writes to and prints the small
 * io types. Each fake follows a list of steps that decides where data comes short, is interrupted
 * or fails, and it records what reached it. Debug forms are compared as text rendered into a
 * string sink.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_streams.hpp"
#include "nusk/io/copy.hpp"
#include "nusk/io/cursor.hpp"
#include "nusk/io/empty.hpp"
#include "nusk/io/initializer.hpp"
#include "nusk/io/repeat.hpp"
#include "nusk/io/seek_from.hpp"
#include "nusk/io/sink.hpp"
#include "test_sink.hpp"
#include "vesh/fmt/format_args.hpp"

using namespace vesh::literals;
using fake::accept;
using fake::data;
using fake::FakeReader;
using fake::FakeWriter;
using fake::fail;
using fake::interrupt;
using vesh::u8;
using vesh::usize;

namespace {
template <vesh::fmt::FixedString S, class... Args>
std::string render(const vesh::fmt::FormatString<S>& fs, const Args&... args) {
  test_support::StringSink sink;
  EXPECT_TRUE(vesh::fmt::write(sink, fs, args...).is_ok());
  return sink.text;
}
}  // namespace

TEST(Copy, MovesEverythingThroughOneBuffer) {
  std::string big(20000, 'q');
  // The pattern repeats every 251 bytes, which divides neither 8192 nor 10000, so a lost, doubled
  // or swapped chunk changes the text.
  for (usize i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i % 251);
  FakeReader r({interrupt(), data(big.substr(0, 10000)), interrupt(), data(big.substr(10000))});
  // Short writes must be continued and interruptions retried; once the three steps are used up,
  // the writer takes whatever it is offered.
  FakeWriter w({accept(100), interrupt(), accept(5000)});
  auto n = nusk::io::copy(r, w);
  ASSERT_TRUE(n.is_ok());
  EXPECT_EQ(n.value_unchecked(), 20000u);
  EXPECT_EQ(w.text, big);
  // One step holds 10000 bytes, yet no read was offered more than 8192, so each half needs at
  // least two reads.
  EXPECT_EQ(r.largest_buffer, 8192u);

  FakeReader zeroing({data(std::string(9000, 'z'))}, true);
  FakeWriter all;
  ASSERT_TRUE(nusk::io::copy(zeroing, all).is_ok());
  EXPECT_EQ(all.text.size(), 9000u);
  EXPECT_TRUE(zeroing.first_zeroed);
}

TEST(Copy, EndsAtTheFirstError) {
  FakeWriter untouched;
  FakeReader nothing({});
  auto n = nusk::io::copy(nothing, untouched);
  ASSERT_TRUE(n.is_ok());
  EXPECT_EQ(n.value_unchecked(), 0u);
  // End of input on the first read means no write at all, not even an empty one.
  EXPECT_EQ(untouched.calls, 0);

  FakeReader breaks({data("abc"), fail(EIO), data("never")});
  FakeWriter w1;
  auto read_error = nusk::io::copy(breaks, w1);
  ASSERT_TRUE(read_error.is_err());
  EXPECT_EQ(*read_error.error_unchecked().raw_os_error(), EIO);
  // What was read before the error is already written; the error replaces the byte count.
  EXPECT_EQ(w1.text, "abc");

  FakeReader fine({data("abc")});
  FakeWriter w2({fail(EPIPE)});
  auto write_error = nusk::io::copy(fine, w2);
  ASSERT_TRUE(write_error.is_err());
  EXPECT_EQ(*write_error.error_unchecked().raw_os_error(), EPIPE);
}

TEST(EmptyRepeatSink, BehaveAndPrint) {
  pilv::Vec<u8> v;
  auto e = nusk::io::empty();
  ASSERT_TRUE(e.read_to_end(v).is_ok());
  EXPECT_EQ(v.len(), 0u);
  pilv::String s;
  auto line = e.read_line(s);
  ASSERT_TRUE(line.is_ok());
  // Ok(0) is how read_line reports end of input.
  EXPECT_EQ(line.value_unchecked(), 0u);

  auto r = nusk::io::repeat(0xAB);
  u8 buf[5] = {};
  ASSERT_TRUE(r.read_exact(buf).is_ok());
  for (u8 b : buf) EXPECT_EQ(b, 0xAB);
  // Endless input, bounded by take, drained into the sink.
  auto limited = r.take(100000);
  auto sink = nusk::io::sink();
  auto n = nusk::io::copy(limited, sink);
  ASSERT_TRUE(n.is_ok());
  EXPECT_EQ(n.value_unchecked(), 100000u);
  ASSERT_TRUE(sink.write_all(fake::bytes_of("dropped")).is_ok());

  EXPECT_EQ(render("{:?}|{:?}|{:?}"_f, e, r, sink), "Empty { .. }|Repeat { .. }|Sink { .. }");
  // Padding counts the whole debug text: "Empty { .. }" has 12 characters, so width 14 adds two
  // spaces.
  EXPECT_EQ(render("{:>14?}|{:-<13?}"_f, e, sink), "  Empty { .. }|Sink { .. }--");
}

TEST(DebugForms, SeekFromAndInitializer) {
  using nusk::io::SeekFrom;
  EXPECT_EQ(render("{:?} {:?} {:?}"_f, SeekFrom::Start(7), SeekFrom::End(-4), SeekFrom::Current(0)),
            "Start(7) End(-4) Current(0)");
  EXPECT_EQ(render("{:?} {:?}"_f, nusk::io::Initializer::zeroing(), nusk::io::Initializer::nop()),
            "Initializer(true) Initializer(false)");
  EXPECT_EQ(render("{:#?}"_f, SeekFrom::Start(1)), "Start(\n    1,\n)");
}
