/*
 * Drives the random-byte filling through a scripted getrandom and a temporary file in place of
 * /dev/urandom, to reach short counts, interruptions, fallbacks and failures. A `Source` ties
 * together the call, the file's path and a flag that remembers that the call is unavailable. The
 * fake writes 0xAA and the file holds 0x55, so the output shows where its bytes came from. The
 * script and the call count are globals, which the fixture resets before each of its tests.
 */
#include "nusk/sys/unix/rand.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <deque>
#include <string>
#include <sys/random.h>
#include <unistd.h>

#include "nusk/panic.hpp"

using nusk::sys::unix::rand::detail::Source;
using vesh::isize;
using vesh::u8;
using vesh::usize;

namespace {

// A scripted getrandom: each step either fails with an error number or
// fills at most `limit` bytes with 0xAA. Steps run out into plain success.
struct Step {
  int error;
  usize limit;
};
// Global because the fake is handed over as a plain function pointer and cannot capture anything.
std::deque<Step> script;
int calls = 0;

isize fake_getrandom(u8* buffer, usize len, unsigned flags) {
  ++calls;
  // GRND_NONBLOCK makes the kernel answer EAGAIN when its pool is not ready, instead of blocking.
  EXPECT_EQ(flags, unsigned{GRND_NONBLOCK});
  Step step{0, len};
  if (!script.empty()) {
    step = script.front();
    script.pop_front();
  }
  if (step.error != 0) {
    errno = step.error;
    return -1;
  }
  usize n = step.limit < len ? step.limit : len;
  for (usize i = 0; i < n; ++i) buffer[i] = 0xAA;
  return static_cast<isize>(n);
}

// A stand-in for /dev/urandom with known bytes.
class FakeUrandom {
 public:
  explicit FakeUrandom(usize size) {
    // mkstemp replaces the X's in place, so the name must be a writable array and is copied to
    // `path_` only afterwards.
    char name[] = "/tmp/nusk_rand_testXXXXXX";
    int fd = mkstemp(name);
    path_ = name;
    std::string bytes(size, '\x55');
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(size));
    close(fd);
  }
  ~FakeUrandom() { unlink(path_.c_str()); }
  const char* path() const { return path_.c_str(); }

 private:
  std::string path_;
};

// The count includes ".", ".." and the directory's own descriptor, so only the difference between
// two counts means anything.
int open_descriptors() {
  int n = 0;
  DIR* d = opendir("/proc/self/fd");
  while (readdir(d) != nullptr) ++n;
  closedir(d);
  return n;
}

std::string fill(Source& source, usize len) {
  std::string out(len, '\0');
  nusk::sys::unix::rand::detail::fill_bytes_from(
      vesh::Slice<u8>(reinterpret_cast<u8*>(out.data()), out.size()), source);
  return out;
}

// The panic message of `f`, or "" when it returns.
template <class F>
std::string panic_message(F&& f) {
  nusk::panic::Hook previous = nusk::panic::take_hook();
  nusk::panic::set_hook([](const vesh::panic::PanicInfo&) {});
  auto r = nusk::panic::catch_unwind([&] {
    f();
    return 0;
  });
  // catch_unwind returns whether or not `f` panicked, so the previous hook is put back either way.
  nusk::panic::set_hook(std::move(previous));
  if (r.is_ok()) return "";
  pilv::AnyBox payload = std::move(r).unwrap_err();
  vesh::str text = nusk::panic::payload_as_str(payload.as_ref()).unwrap_or("<not text>");
  // Copies the text, since `payload` is destroyed on return.
  return std::string(text.data(), text.len());
}

class RandFill : public testing::Test {
 protected:
  void SetUp() override {
    script.clear();
    calls = 0;
  }
  FakeUrandom urandom_{64};
  std::atomic<bool> unavailable_{false};
  // Must be declared last: it takes pointers into the two members above, which have to be
  // initialised first and outlive it.
  Source source_{&fake_getrandom, urandom_.path(), &unavailable_};
};

}  // namespace

TEST_F(RandFill, ShortCountsAndInterruptionsAreRepeatedUntilFull) {
  script = {{0, 3}, {EINTR, 0}, {0, 5}};
  EXPECT_EQ(fill(source_, 20), std::string(20, '\xAA'));
  // 3 bytes, an interruption, 5 bytes, then a fourth call past the end of the script fills the
  // remaining 12.
  EXPECT_EQ(calls, 4);
  EXPECT_FALSE(unavailable_.load());
}

TEST_F(RandFill, MissingOrForbiddenCallFallsBackForTheRestOfTheProcess) {
  for (int error : {ENOSYS, EPERM}) {
    SCOPED_TRACE(error);
    // The first round leaves the flag set, and with it set the second would never reach the
    // scripted call.
    unavailable_ = false;
    calls = 0;
    script = {{0, 4}, {error, 0}};
    // The whole buffer comes from the file, also the bytes already filled.
    EXPECT_EQ(fill(source_, 16), std::string(16, '\x55'));
    EXPECT_TRUE(unavailable_.load());
    EXPECT_EQ(fill(source_, 8), std::string(8, '\x55'));
    // Both calls belong to the first fill; the second goes straight to the file.
    EXPECT_EQ(calls, 2);
  }
}

TEST_F(RandFill, AnUninitialisedPoolFallsBackForThisRequestOnly) {
  script = {{EAGAIN, 0}};
  EXPECT_EQ(fill(source_, 16), std::string(16, '\x55'));
  EXPECT_FALSE(unavailable_.load());
  // The flag is still clear, so getrandom is tried again and, with the script used up, fills
  // everything.
  EXPECT_EQ(fill(source_, 16), std::string(16, '\xAA'));
  EXPECT_EQ(calls, 2);
}

TEST_F(RandFill, ACallThatFillsNothingFallsBackInsteadOfSpinning) {
  // A count of zero makes no progress and sets no error, so repeating the call could go on for
  // ever.
  script = {{0, 0}};
  EXPECT_EQ(fill(source_, 8), std::string(8, '\x55'));
  EXPECT_FALSE(unavailable_.load());
}

TEST_F(RandFill, FailuresPanicWithTheirMessages) {
  FakeUrandom short_file(4);
  // Already set, so the two sources below skip getrandom and need no scripted steps.
  std::atomic<bool> gone{true};
  Source missing{&fake_getrandom, "/nonexistent/urandom", &gone};
  // The file has 4 bytes for a request of 16, so reading ends early.
  Source truncated{&fake_getrandom, short_file.path(), &gone};
  int before = open_descriptors();
  struct Case {
    const char* what;
    Source* source;
    std::deque<Step> steps;
    std::string message;
  } cases[] = {
      {"unexpected error", &source_, {{EINVAL, 0}}, "unexpected getrandom error: 22"},
      {"missing file", &missing, {},
       "failed to open /dev/urandom: Os { code: 2, kind: NotFound, message: \"No such file or directory\" }"},
      {"short file", &truncated, {},
       "failed to read /dev/urandom: Custom { kind: UnexpectedEof, error: \"failed to fill whole buffer\" }"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    script = c.steps;
    // EINVAL is 22. Unlike the errors in the tests above, it is neither retried nor answered by
    // the file.
    EXPECT_EQ(panic_message([&] { (void)fill(*c.source, 16); }), c.message);
  }
  // The short file was closed on the way out of the panic.
  EXPECT_EQ(open_descriptors(), before);
}

TEST(Rand, TheKernelGivesDifferentBytesEachTime) {
  u8 a[32] = {}, b[32] = {};
  nusk::sys::unix::rand::fill_bytes(vesh::Slice<u8>(a));
  nusk::sys::unix::rand::fill_bytes(vesh::Slice<u8>(b));
  // Two honest draws of 32 bytes are equal with a chance of 1 in 2^256, so a match means that the
  // buffers were not filled.
  EXPECT_NE(std::string(a, a + 32), std::string(b, b + 32));
  EXPECT_NE(std::string(a, a + 32), std::string(32, '\0'));
  EXPECT_NE(nusk::sys::unix::rand::hashmap_random_keys(), nusk::sys::unix::rand::hashmap_random_keys());
  // An empty request has nothing to fill and must simply return.
  nusk::sys::unix::rand::fill_bytes(vesh::Slice<u8>());
}
