#include "nusk/io/stdio.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "nusk/io/box_write.hpp"
#include "nusk/io/buf_reader.hpp"
#include "nusk/io/buf_writer.hpp"
#include "nusk/io/copy.hpp"
#include "nusk/io/empty.hpp"
#include "nusk/panic.hpp"
#include "pilv/fmt/format.hpp"
#include "vesh/fmt/format_string.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/panicking.hpp"

using namespace vesh::literals;
using nusk::io::BoxWrite;
using vesh::usize;

namespace {

// Appends to a string the test owns; panics on a write when told to.
struct Capture : nusk::io::Write<Capture> {
  std::string* text;
  bool panics = false;
  int flushes = 0;
  explicit Capture(std::string* t, bool p = false) : text(t), panics(p) {}
  nusk::io::Result<usize> write(vesh::Slice<const vesh::u8> buf) {
    if (panics) vesh::panicking::panic("sink broke");
    text->append(reinterpret_cast<const char*>(buf.as_ptr()), buf.len());
    return vesh::Ok(buf.len());
  }
  nusk::io::Result<void> flush() {
    ++flushes;
    return vesh::Ok();
  }
};

// Outside the template, where clang compiles the literal.
constexpr const auto& PADDED = "{:>20?}|"_f;

template <class T>
std::string debug_padded(const T& value) {
  pilv::String s = pilv::fmt::format(PADDED, value);
  return std::string(s.as_str().data(), s.len());
}

}  // namespace

TEST(Stdio, HandlesShowFixedTextsAndTheirDescriptors) {
  EXPECT_EQ(debug_padded(nusk::io::stdin()), "        Stdin { .. }|");
  EXPECT_EQ(debug_padded(nusk::io::stdout()), "       Stdout { .. }|");
  EXPECT_EQ(debug_padded(nusk::io::stderr()), "       Stderr { .. }|");
  {
    auto lock = nusk::io::stdin().lock();
    EXPECT_EQ(debug_padded(lock), "    StdinLock { .. }|");
    EXPECT_EQ(lock.as_raw_fd(), 0);
  }
  {
    auto lock = nusk::io::stdout().lock();
    EXPECT_EQ(debug_padded(lock), "   StdoutLock { .. }|");
    EXPECT_EQ(lock.as_raw_fd(), 1);
  }
  auto lock = nusk::io::stderr().lock();
  EXPECT_EQ(debug_padded(lock), "   StderrLock { .. }|");
  EXPECT_EQ(lock.as_raw_fd(), 2);
  EXPECT_EQ(nusk::io::stdin().as_raw_fd(), 0);
  EXPECT_EQ(nusk::io::stdout().as_raw_fd(), 1);
  EXPECT_EQ(nusk::io::stderr().as_raw_fd(), 2);
}

TEST(Stdio, SinksCaptureThisThreadsPrintsAndComeBackFlushed) {
  std::string out, err;
  EXPECT_TRUE(nusk::io::set_print(BoxWrite::new_(Capture(&out))).is_none());
  EXPECT_TRUE(nusk::io::set_panic(BoxWrite::new_(Capture(&err))).is_none());
  nusk::io::print("a {} "_f, 1);
  nusk::println("b {}"_f, 2);
  nusk::io::println();
  nusk::eprint("e{}"_f, 3);
  nusk::io::eprintln("!"_f);
  auto back = nusk::io::set_print(vesh::None);
  auto back_err = nusk::io::set_panic(vesh::None);
  ASSERT_TRUE(back.is_some());
  ASSERT_TRUE(back_err.is_some());
  EXPECT_EQ(back->downcast<Capture>()->flushes, 1);
  EXPECT_EQ(back->downcast<std::string>(), nullptr);
  EXPECT_EQ(out, "a 1 b 2\n\n");
  EXPECT_EQ(err, "e3!\n");
  // Nothing installed any more.
  EXPECT_TRUE(nusk::io::set_print(vesh::None).is_none());
}

TEST(Stdio, ReplacingASinkHandsBackTheOldOne) {
  std::string first, second;
  (void)nusk::io::set_print(BoxWrite::new_(Capture(&first)));
  auto old = nusk::io::set_print(BoxWrite::new_(Capture(&second)));
  nusk::io::print("to the second"_f);
  ASSERT_TRUE(old.is_some());
  EXPECT_EQ(old->downcast<Capture>()->text, &first);
  (void)nusk::io::set_print(vesh::None);
  EXPECT_EQ(first, "");
  EXPECT_EQ(second, "to the second");
}

TEST(Stdio, APanicInsideASinkLeavesTheSlotEmpty) {
  std::string text;
  (void)nusk::io::set_print(BoxWrite::new_(Capture(&text, true)));
  auto r = nusk::panic::catch_unwind([] { nusk::io::print("x"_f); });
  ASSERT_TRUE(r.is_err());
  // The broken sink is gone: nothing is installed now.
  EXPECT_TRUE(nusk::io::set_print(BoxWrite::new_(Capture(&text))).is_none());
  (void)nusk::io::set_print(vesh::None);
}

TEST(Stdio, CapturedPanicOutputGetsTheReportAndIsPutBack) {
  std::string err;
  EXPECT_TRUE(nusk::io::set_panic(BoxWrite::new_(Capture(&err))).is_none());
  // The default hook, whatever the test binary installed.
  nusk::panicking::Hook previous = nusk::panic::take_hook();
  auto caught = nusk::panic::catch_unwind([] { vesh::panicking::panic("captured"); });
  nusk::panic::set_hook(std::move(previous));
  EXPECT_TRUE(caught.is_err());
  EXPECT_NE(err.find("panicked at 'captured', "), std::string::npos) << err;
  // The sink is in place again for the next report.
  auto back = nusk::io::set_panic(vesh::None);
  ASSERT_TRUE(back.is_some());
  EXPECT_NE(back->downcast<Capture>(), nullptr);
}

// A shared handle locks inside, so it is a stream; a shared writer of
// one's own is one only when its operations are const.
TEST(Stdio, SharedHandlesAreStreams) {
  static_assert(nusk::io::Writable<const nusk::io::Stdout> && nusk::io::Writable<const nusk::io::Stderr>);
  static_assert(nusk::io::Readable<const nusk::io::Stdin>);
  static_assert(!nusk::io::Writable<const Capture> && nusk::io::Writable<Capture>);
  static_assert(!nusk::io::Readable<const nusk::io::StdinLock>);

  const nusk::io::Stdout out = nusk::io::stdout();
  const nusk::io::Stdin in = nusk::io::stdin();
  auto copied = nusk::io::copy(nusk::io::empty(), out);
  ASSERT_TRUE(copied.is_ok());
  EXPECT_EQ(copied.value_unchecked(), 0u);
  nusk::io::WriteRef w(out);
  EXPECT_TRUE(w.is_write_vectored());
  nusk::io::ReadRef r(in);
  EXPECT_FALSE(r.initializer().should_initialize());
  nusk::io::BufWriter<const nusk::io::Stdout&> buffered(out);
  EXPECT_TRUE(buffered.write_all("").is_ok());
  nusk::io::BufReader<const nusk::io::Stdin&> read_ahead(in);
  EXPECT_EQ(read_ahead.buffer().len(), 0u);
}

// Threads meeting on the streams: the first use of each from several at
// once, their locks, the per-thread sinks. What a thread captures is only
// its own.
TEST(Stdio, ThreadsShareTheStreamsAndKeepTheirOwnSinks) {
  constexpr int THREADS = 4;
  constexpr int ROUNDS = 50;
  std::string captured[THREADS];
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t)
    threads.emplace_back([t, &captured] {
      (void)nusk::io::set_print(BoxWrite::new_(Capture(&captured[t])));
      for (int i = 0; i < ROUNDS; ++i) {
        nusk::io::print("{}"_f, t);
        // Nothing reaches the descriptors, but the locks, the borrow and
        // the line rules all run.
        EXPECT_TRUE(nusk::io::stdout().write_all("").is_ok());
        EXPECT_TRUE(nusk::io::stdout().lock().flush().is_ok());
        EXPECT_TRUE(nusk::io::stderr().write_all("").is_ok());
        (void)nusk::io::stdin().lock();
      }
      (void)nusk::io::set_print(vesh::None);
    });
  for (std::thread& th : threads) th.join();
  for (int t = 0; t < THREADS; ++t) EXPECT_EQ(captured[t], std::string(ROUNDS, static_cast<char>('0' + t)));
}
