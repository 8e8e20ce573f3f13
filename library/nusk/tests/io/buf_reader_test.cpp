/*
 * Checks the buffer kept by BufReader: when a read bypasses it, when it is refilled, and how
 * seeking and moving treat bytes already fetched. A scripted FakeReader sits underneath and
 * records the number of calls and the largest buffer it was offered, which reveals the path a read
 * took. Most tests pass it by reference so that these records can be inspected while the reader is
 * in use. Capacities are kept very small so that a few letters cross the buffer's border.
 */
#include "nusk/io/buf_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "buffered_outcome.hpp"
#include "fake_streams.hpp"
#include "nusk/io/cursor.hpp"

using fake::data;
using fake::fail;
using fake::FakeReader;
using fake::interrupt;
using fake::outcome;
using fake::text_of;
using nusk::io::BufReader;
using nusk::io::IoSliceMut;
using nusk::io::SeekFrom;
using vesh::u8;
using vesh::usize;

namespace {

// Returns the bytes read as text, or "error " with a description. An empty string means end of
// input when n is above zero.
std::string read_some(BufReader<FakeReader &> &r, usize n) {
  std::vector<u8> dest(n);
  auto got = r.read(vesh::Slice<u8>(dest.data(), n));
  if (got.is_err()) return "error " + fake::describe(got.error_unchecked());
  return std::string(dest.begin(), dest.begin() + static_cast<long>(got.value_unchecked()));
}

}  // namespace

TEST(BufReader, LargeReadsIntoAnEmptyBufferBypassIt) {
  FakeReader inner({data("0123456789abcdefXYZ")});
  BufReader<FakeReader &> r(8, inner);
  EXPECT_EQ(read_some(r, 16), "0123456789abcdef");
  EXPECT_EQ(inner.calls, 1);
  // The inner reader was offered the caller's 16 bytes and not the 8-byte buffer, so nothing was
  // copied twice. "XYZ" is left for a later call.
  EXPECT_EQ(inner.largest_buffer, 16u);
  EXPECT_TRUE(r.buffer().is_empty());
}

TEST(BufReader, SmallReadsAreServedFromOneFill) {
  FakeReader inner({data("hello world")});
  BufReader<FakeReader &> r(8, inner);
  EXPECT_EQ(read_some(r, 3), "hel");
  EXPECT_EQ(inner.calls, 1);
  EXPECT_EQ(inner.largest_buffer, 8u);
  // One fill took the eight bytes "hello wo", and three of them went to the caller.
  EXPECT_EQ(text_of(r.buffer()), "lo wo");
  EXPECT_EQ(read_some(r, 1), "l");
  // Bytes are buffered, so even a large read takes only those.
  EXPECT_EQ(read_some(r, 32), "o wo");
  EXPECT_EQ(inner.calls, 1);
  // The buffer is empty now and 32 exceeds its capacity, so this read goes to the inner reader
  // directly.
  EXPECT_EQ(read_some(r, 32), "rld");
  EXPECT_EQ(read_some(r, 32), "");
}

TEST(BufReader, FillConsumeAndErrors) {
  FakeReader inner({fail(EIO), data("abc")});
  BufReader<FakeReader &> r(8, inner);
  auto failed = r.fill_buf();
  ASSERT_TRUE(failed.is_err());
  EXPECT_EQ(fake::describe(failed.error_unchecked()), "os 5");
  EXPECT_TRUE(r.buffer().is_empty());

  auto avail = r.fill_buf();
  ASSERT_TRUE(avail.is_ok());
  EXPECT_EQ(text_of(avail.value_unchecked()), "abc");
  // A full buffer is not refilled.
  EXPECT_EQ(text_of(r.fill_buf().unwrap()), "abc");
  // One call failed and one delivered "abc". The repeated fill_buf in between made no call,
  // because unread bytes were still there.
  EXPECT_EQ(inner.calls, 2);
  r.consume(1);
  EXPECT_EQ(text_of(r.buffer()), "bc");
  // Consuming more than the two bytes left is cut to what is there and does not run past the end
  // of the buffer.
  r.consume(100);
  EXPECT_TRUE(r.buffer().is_empty());
  EXPECT_TRUE(r.fill_buf().unwrap().is_empty());
}

TEST(BufReader, VectoredReads) {
  struct Case {
    const char *name;
    std::vector<fake::Step> script;
    std::vector<usize> lens;
    std::vector<std::string> filled;
    usize largest_inner;
  };
  // In the second case the 5 bytes wanted fit the capacity of 8, so one fill fetches "abcdefgh"
  // and "abcde" is handed out. In the third the fill brings only "abc". The read returns these 3
  // bytes instead of filling again for the other 3, as a short read is allowed.
  const Case cases[] = {
      // 2 + 3 + 4 bytes wanted, more than the buffer: straight to the inner
      // reader, whose vectored read fills only the first non-empty buffer.
      {"bypass", {data("abcdefghijk")}, {0, 2, 3, 4}, {"", "ab", "", ""}, 2},
      {"across the destinations in order", {data("abcdefghijk")}, {2, 0, 3}, {"ab", "", "cde"}, 8},
      {"stops when the buffered bytes run out", {data("abc"), data("defgh")}, {2, 4}, {"ab", "c"}, 8},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    FakeReader inner(c.script);
    BufReader<FakeReader &> r(8, inner);
    std::vector<std::vector<u8>> storage;
    std::vector<IoSliceMut> bufs;
    for (usize n : c.lens) storage.emplace_back(n, u8{'.'});
    // These are views into `storage`, which therefore has to stay in place until the results are
    // compared.
    for (auto &s : storage) bufs.emplace_back(vesh::Slice<u8>(s.data(), s.size()));
    usize total = 0;
    for (const std::string &f : c.filled) total += f.size();
    EXPECT_EQ(outcome(r.read_vectored(vesh::Slice<IoSliceMut>(bufs.data(), bufs.size()))), std::to_string(total));
    for (usize i = 0; i < c.filled.size(); ++i)
      EXPECT_EQ(std::string(storage[i].begin(), storage[i].begin() + static_cast<long>(c.filled[i].size())),
                c.filled[i]);
    EXPECT_EQ(inner.largest_buffer, c.largest_inner);
  }
}

TEST(BufReader, SharedOperationsRunOnTheBuffer) {
  FakeReader inner({data("first line\nsec"), interrupt(), data("ond\nrest")});
  // With four bytes per fill, the first line of 11 bytes needs three fills, and the third also
  // brings the "s" of the next line. The interruption falls inside that second line and must be
  // retried without losing "sec".
  BufReader<FakeReader &> r(4, inner);
  pilv::String line;
  EXPECT_EQ(outcome(r.read_line(line)), "11");
  EXPECT_EQ(std::string(line.as_str().data(), line.len()), "first line\n");
  line.clear();
  EXPECT_EQ(outcome(r.read_line(line)), "7");
  pilv::Vec<u8> rest;
  EXPECT_EQ(outcome(r.read_to_end(rest)), "4");
  EXPECT_EQ(text_of(rest.as_slice()), "rest");
}

TEST(BufReader, BufferIsZeroedOnlyForReadersThatAsk) {
  // The flag makes this reader ask for initialized memory; `first_zeroed` then records whether the
  // buffer it received was zeroed.
  FakeReader zeroing({data("x")}, true);
  BufReader<FakeReader &> r(16, zeroing);
  EXPECT_TRUE(r.initializer().should_initialize());
  (void)r.fill_buf();
  EXPECT_TRUE(zeroing.first_zeroed);

  FakeReader plain({data("x")});
  BufReader<FakeReader &> p(16, plain);
  EXPECT_FALSE(p.initializer().should_initialize());
}

TEST(BufReader, DefaultCapacityAndOwnership) {
  BufReader<FakeReader> r(FakeReader({data("abc")}));
  EXPECT_EQ(r.capacity(), nusk::io::DEFAULT_BUF_SIZE);
  EXPECT_EQ(r.capacity(), 8192u);
  (void)r.fill_buf();
  // Moving takes the buffered bytes along, so the new reader continues where the old one stood.
  BufReader<FakeReader> moved(std::move(r));
  EXPECT_EQ(text_of(moved.buffer()), "abc");
  FakeReader back = std::move(moved).into_inner();
  // The call count travels with the inner reader, which shows that the same state came back. Only
  // one fill ever reached it.
  EXPECT_EQ(back.calls, 1);
}

TEST(BufReader, SeekCountsFromTheCallersPosition) {
  static const u8 text[] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'};
  using Inner = nusk::io::Cursor<vesh::Slice<const u8>>;
  struct Case {
    const char *name;
    SeekFrom to;
    std::string result;
    std::string next;
  };
  // After the first read the inner cursor stands at 4 but the caller at 2, and relative seeks
  // count from the caller. Current(1) thus gives 3, where the inner position would give 5.
  // Current(-5) would land at -3; it fails and leaves "cd" still to be read.
  const Case cases[] = {
      {"current forward", SeekFrom::Current(1), "3", "de"},
      {"current back", SeekFrom::Current(-2), "0", "ab"},
      {"start", SeekFrom::Start(8), "8", "ij"},
      {"end", SeekFrom::End(-1), "9", "j"},
      {"before the start", SeekFrom::Current(-5), "InvalidInput: invalid seek to a negative or overflowing position",
       "cd"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    BufReader<Inner> r(4, Inner(vesh::Slice<const u8>(text)));
    u8 two[2];
    ASSERT_EQ(outcome(r.read(two)), "2");  // "cd" stays buffered
    auto pos = r.seek(c.to);
    EXPECT_EQ(pos.is_ok() ? std::to_string(pos.value_unchecked()) : fake::describe(pos.error_unchecked()), c.result);
    u8 more[2];
    // The "end" case has a single byte left, so the count returned decides how much of the array
    // is compared.
    usize n = r.read(more).unwrap();
    EXPECT_EQ(std::string(more, more + n), c.next);
  }
}
