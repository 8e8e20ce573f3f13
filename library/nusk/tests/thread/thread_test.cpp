/*
 * Covers thread handles, spawning, parking, sleeping and panic counts, along with the per-thread
 * record behind the current handle. Threads started with std::thread stand for foreign ones, which
 * have no record until something makes or sets it. Most results are gathered in locals and checked
 * after a join, which makes the plain variables safe to read. Timing checks use a lower bound for
 * a full wait and a generous upper bound for an immediate return. Cases that must panic run in
 * death tests.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <pthread.h>
#include <string>
#include <thread>

#include "nusk/sys/unix/thread.hpp"
#include "nusk/sys_common/thread_info.hpp"
#include "nusk/thread.hpp"
#include "panic_regex.hpp"
#include "test_sink.hpp"

using nusk::thread::Builder;
using nusk::thread::Thread;
using vesh::time::Duration;

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock keeps changes of the wall clock out of the timing bounds.
double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string name_of(const Thread& t) {
  vesh::Option<vesh::str> n = t.name();
  return n.is_some() ? std::string(n->data(), n->len()) : "<none>";
}

template <class T>
std::string debug_of(const T& value) {
  return test_support::format_with<vesh::fmt::Debug>(value, [](vesh::fmt::Formatter&) {});
}

}  // namespace

TEST(Thread, IdsAreFreshAndGrow) {
  Thread a{vesh::None};
  Thread b{vesh::None};
  EXPECT_NE(a.id().as_u64(), 0u);
  // The exact step of one needs no other thread to create a handle between the two constructions.
  EXPECT_EQ(b.id().as_u64(), a.id().as_u64() + 1);
  EXPECT_EQ(a.clone().id(), a.id());
  EXPECT_EQ(debug_of(a.id()), "ThreadId(" + std::to_string(a.id().as_u64()) + ")");
}

TEST(Thread, NamesAndTheirDebugForm) {
  Thread named{vesh::Some(pilv::String::from("worker"))};
  EXPECT_EQ(name_of(named), "worker");
  EXPECT_STREQ(*named.cname(), "worker");
  EXPECT_EQ(debug_of(named), "Thread { id: " + debug_of(named.id()) + ", name: Some(\"worker\") }");
  Thread unnamed{vesh::None};
  EXPECT_TRUE(unnamed.cname().is_none());
  EXPECT_EQ(debug_of(unnamed), "Thread { id: " + debug_of(unnamed.id()) + ", name: None }");
}

TEST(Thread, NameWithNulPanics) {
  // The explicit length 3 carries the byte after the NUL into the name. The message gives the
  // NUL's index, 1, and the bytes 97, 0 and 98.
  EXPECT_DEATH(Thread(vesh::Some(pilv::String::from(vesh::str("a\0b", 3)))),
               test_support::panic_regex("thread name may not contain interior null bytes: NulError(1, [97, 0, 98])"));
}

TEST(Current, ForeignThreadGetsOneUnnamedHandle) {
  vesh::u64 first = 0, second = 0;
  bool unnamed = false;
  std::thread([&] {
    first = nusk::thread::current().id().as_u64();
    second = nusk::thread::current().id().as_u64();
    unnamed = nusk::thread::current().name().is_none();
  }).join();
  EXPECT_EQ(first, second);
  EXPECT_TRUE(unnamed);
  vesh::u64 other = 0;
  std::thread([&] { other = nusk::thread::current().id().as_u64(); }).join();
  // Only the order is checked here, since other handles may take ids in between.
  EXPECT_GT(other, first);
}

namespace {

int probe_drops = 0;
struct LateProbe {
  bool armed = true;
  LateProbe() = default;
  // Disarms the source, so a temporary moved from on the way into the key neither counts nor
  // checks anything when it dies.
  LateProbe(LateProbe&& o) noexcept : armed(o.armed) { o.armed = false; }
  ~LateProbe() {
    if (!armed) return;
    ++probe_drops;
    // Registered before the thread's record, so it runs after the record
    // went.
    EXPECT_TRUE(nusk::sys_common::thread_info::current_thread().is_none());
  }
};
VORN_THREAD_LOCAL(LateProbe, LATE_PROBE, LateProbe());

struct CurrentProbe {
  bool armed = true;
  CurrentProbe() = default;
  // Disarming matters here because a moved-from temporary would otherwise call current() while the
  // key is being initialised, making the record too early.
  CurrentProbe(CurrentProbe&& o) noexcept : armed(o.armed) { o.armed = false; }
  ~CurrentProbe() {
    if (armed) (void)nusk::thread::current();
  }
};
VORN_THREAD_LOCAL(CurrentProbe, CURRENT_PROBE, CurrentProbe());

}  // namespace

TEST(Current, AfterTheThreadsRecordIsDestroyed) {
  probe_drops = 0;
  std::thread([] {
    LATE_PROBE.with([](LateProbe&) {});
    (void)nusk::thread::current();
  }).join();
  EXPECT_EQ(probe_drops, 1);
  // The same order of first use as above, but this probe asks for the handle itself, which cannot
  // be made again once the record is gone.
  EXPECT_DEATH(std::thread([] {
                 CURRENT_PROBE.with([](CurrentProbe&) {});
                 (void)nusk::thread::current();
               }).join(),
               test_support::panic_regex("use of nusk::thread::current() is not possible after the thread's local "
                                         "data has been destroyed"));
}

TEST(ThreadInfo, SetTwicePanics) {
  // A fresh thread has no record, so the first call succeeds and the panic comes from the second.
  EXPECT_DEATH(std::thread([] {
                 nusk::sys_common::thread_info::set(vesh::None, Thread{vesh::None});
                 nusk::sys_common::thread_info::set(vesh::None, Thread{vesh::None});
               }).join(),
               test_support::panic_regex("assertion failed: c.borrow().is_none()"));
}

TEST(ThreadInfo, PeekReadsTheRecordWithoutMakingOne) {
  namespace info = nusk::sys_common::thread_info;
  struct Seen {
    // These start as true so that a peek that never ran would fail the checks.
    bool guard_before = true, name_before = true;
    vesh::Option<info::Range> guard;
    std::string name;
  };
  Seen set_thread, foreign_thread;
  std::thread([&] {
    set_thread.guard_before = info::peek_stack_guard().is_some();
    set_thread.name_before = info::peek_thread_name().is_some();
    // Would panic had a peek made a record.
    info::set(info::Range{0x1000, 0x3000}, Thread{vesh::Some(pilv::String::from("peeked"))});
    set_thread.guard = info::peek_stack_guard();
    // The name is a view, so it is copied into a string while the thread's record still exists.
    vesh::Option<vesh::str> n = info::peek_thread_name();
    set_thread.name = n.is_some() ? std::string(n->data(), n->len()) : "<none>";
  }).join();
  EXPECT_FALSE(set_thread.guard_before);
  EXPECT_FALSE(set_thread.name_before);
  ASSERT_TRUE(set_thread.guard.is_some());
  EXPECT_EQ(set_thread.guard->start, 0x1000u);
  EXPECT_EQ(set_thread.guard->end, 0x3000u);
  EXPECT_EQ(set_thread.name, "peeked");

  // The record `current()` makes for a foreign thread has neither.
  std::thread([&] {
    (void)nusk::thread::current();
    // Despite the field names, these peeks come after the record was made.
    foreign_thread.guard_before = info::peek_stack_guard().is_some();
    foreign_thread.name_before = info::peek_thread_name().is_some();
  }).join();
  EXPECT_FALSE(foreign_thread.guard_before);
  EXPECT_FALSE(foreign_thread.name_before);
}

TEST(Spawn, JoinGivesTheResultAndTheHandleIsTheThreads) {
  auto h = nusk::thread::spawn([] { return nusk::thread::current().id().as_u64(); });
  // Read before the join, which consumes the handle.
  vesh::u64 expected = h.thread().id().as_u64();
  auto r = std::move(h).join();
  ASSERT_TRUE(r.is_ok());
  EXPECT_EQ(std::move(r).unwrap(), expected);

  std::atomic<bool> ran{false};
  auto v = nusk::thread::spawn([&] { ran = true; });
  EXPECT_TRUE(std::move(v).join().is_ok());
  EXPECT_TRUE(ran);

  // A handle dropped unjoined detaches; the thread still runs.
  std::atomic<bool> detached_ran{false};
  { auto d = nusk::thread::spawn([&] { detached_ran = true; }); }
  // A detached thread cannot be joined, so the flag is polled for up to 1000 rounds of 1 ms.
  for (int i = 0; i < 1000 && !detached_ran; ++i) nusk::thread::sleep_ms(1);
  EXPECT_TRUE(detached_ran);
}

TEST(Spawn, BuilderNamesTheThreadEverywhere) {
  // The debug text shows the size as requested, and the spawn below still succeeds with a stack
  // size of 1.
  Builder b = Builder().name(pilv::String::from("a-rather-long-worker")).stack_size(1);
  EXPECT_EQ(debug_of(b), "Builder { name: Some(\"a-rather-long-worker\"), stack_size: Some(1) }");
  EXPECT_EQ(debug_of(Builder()), "Builder { name: None, stack_size: None }");
  auto h = std::move(b).spawn([] {
             // Linux needs room for 16 bytes here, the 15 it keeps and a terminator; a shorter
             // buffer makes the call fail.
             char os_name[32] = {};
             pthread_getname_np(pthread_self(), os_name, sizeof os_name);
             return name_of(nusk::thread::current()) + "|" + os_name;
           }).unwrap();
  EXPECT_EQ(name_of(h.thread()), "a-rather-long-worker");
  // The kernel keeps 15 bytes of a thread's name.
  EXPECT_EQ(std::move(h).join().unwrap(), "a-rather-long-worker|a-rather-long-w");
}

TEST(Spawn, StackIsAtLeastWhatWasAskedAndTheMinimum) {
  struct Case {
    vesh::usize requested;  // 0: none, the default
    vesh::usize at_least;
  };
  // A request of 1 has to be raised to at least 16384, 1 << 20 has to be met as it stands, and 0
  // skips the setter so that the default applies.
  for (Case c : {Case{1, 16384}, Case{1 << 20, 1 << 20}, Case{0, nusk::sys_common::thread::min_stack()}}) {
    SCOPED_TRACE(c.requested);
    Builder b;
    if (c.requested != 0) b.stack_size(c.requested);
    auto h = std::move(b).spawn([] {
      pthread_attr_t attr;
      size_t size = 0;
      // Reads the attributes of the running thread, so the size is what it really got and not what
      // was requested.
      pthread_getattr_np(pthread_self(), &attr);
      pthread_attr_getstacksize(&attr, &size);
      pthread_attr_destroy(&attr);
      return size;
    });
    EXPECT_GE(std::move(h).unwrap().join().unwrap(), c.at_least);
  }
}

TEST(Spawn, FailureDestroysTheClosureUnrun) {
  // No stack of this size can be mapped.
  struct Flag {
    bool* dropped;
    bool armed = true;
    Flag(bool* d) : dropped(d) {}
    // Hands the duty to report on to the new object. Without the disarming, merely moving the
    // closure would set dropped while the closure is still alive.
    Flag(Flag&& o) noexcept : dropped(o.dropped), armed(o.armed) { o.armed = false; }
    ~Flag() {
      if (armed) *dropped = true;
    }
  };
  bool dropped = false, ran = false;
  auto r = Builder().stack_size(vesh::usize{1} << 46).spawn([flag = Flag(&dropped), &ran] { ran = true; });
  ASSERT_TRUE(r.is_err());
  nusk::io::Error e = std::move(r).unwrap_err();
  // pthread_create reports a stack it cannot allocate as EAGAIN, which the error type classes as
  // WouldBlock.
  EXPECT_EQ(e.raw_os_error().unwrap_or(0), EAGAIN);
  EXPECT_EQ(e.kind(), nusk::io::ErrorKind::WouldBlock);
  // Checked right after the failed spawn, so the closure has to be gone by the time the error is
  // returned.
  EXPECT_TRUE(dropped);
  EXPECT_FALSE(ran);
}

TEST(Park, TokenBeforeParkIsKeptOnce) {
  auto start = Clock::now();
  nusk::thread::current().unpark();
  nusk::thread::current().unpark();
  nusk::thread::park();  // consumes the one token at once
  EXPECT_LT(ms_since(start), 100);
  start = Clock::now();
  // Had the two unparks been counted separately, a second token would end this call at once and
  // break the 30 ms bound.
  nusk::thread::park_timeout_ms(30);  // no token left
  EXPECT_GE(ms_since(start), 30);
}

TEST(Park, TimeoutConsumesATokenOrReturnsWithoutOne) {
  auto start = Clock::now();
  nusk::thread::park_timeout(Duration());
  EXPECT_LT(ms_since(start), 100);
  nusk::thread::current().unpark();
  start = Clock::now();
  // Ten seconds against a bound of 100 ms: a call that missed the waiting token would overrun it
  // by far.
  nusk::thread::park_timeout(Duration::from_secs(10));
  EXPECT_LT(ms_since(start), 100);
  start = Clock::now();
  nusk::thread::park_timeout_ms(20);  // the token went with the last call
  EXPECT_GE(ms_since(start), 20);
}

TEST(Park, ParkedThreadWakesOnUnpark) {
  std::atomic<bool> go{false};
  auto h = nusk::thread::spawn([&] {
    while (!go) nusk::thread::park();
    return true;
  });
  // Gives the thread time to park. If it has not yet done so, the unpark leaves a token and the
  // outcome is the same.
  nusk::thread::sleep_ms(20);
  // Set before the unpark. In the other order the thread could use up the token, still see go as
  // false and park again with nobody left to wake it.
  go = true;
  h.thread().unpark();
  EXPECT_TRUE(std::move(h).join().unwrap());
}

namespace {
// An empty handler is still needed: the default action of SIGUSR1 ends the process, and an ignored
// signal would not interrupt the sleep.
void ignore_signal(int) {}
}  // namespace

TEST(Sleep, SignalsDoNotShortenIt) {
  struct sigaction sa = {};
  struct sigaction old = {};
  sa.sa_handler = &ignore_signal;  // no SA_RESTART: nanosleep returns EINTR
  sigemptyset(&sa.sa_mask);
  ASSERT_EQ(sigaction(SIGUSR1, &sa, &old), 0);
  // Taken here because pthread_self inside the lambda would name the kicker.
  pthread_t sleeper = pthread_self();
  std::atomic<int> sent{0};
  std::thread kicker([&] {
    // The signals come at about 60, 120 and 180 ms, inside the 300 ms sleep. A sleep that gave up
    // at the first interruption would last only about 60 ms.
    for (int i = 0; i < 3; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      pthread_kill(sleeper, SIGUSR1);
      ++sent;
    }
  });
  auto start = Clock::now();
  nusk::thread::sleep(Duration::from_millis(300));
  double slept = ms_since(start);
  kicker.join();
  // Restored only after the join, since a signal sent later would meet the old action.
  sigaction(SIGUSR1, &old, nullptr);
  EXPECT_EQ(sent, 3);
  EXPECT_GE(slept, 300);

  start = Clock::now();
  nusk::thread::sleep(Duration());
  nusk::thread::sleep_ms(0);
  EXPECT_LT(ms_since(start), 50);
}

TEST(Panicking, FollowsThePanicCounts) {
  using namespace nusk::panicking;
  EXPECT_FALSE(nusk::thread::panicking());
  // Raises the count without a real panic, so the matching decrease below is needed to leave this
  // thread and the global count as they were.
  EXPECT_EQ(panic_count::increase(), 1u);
  EXPECT_TRUE(nusk::thread::panicking());
  bool other_thread_panicking = true;
  std::thread([&] { other_thread_panicking = nusk::thread::panicking(); }).join();
  EXPECT_FALSE(other_thread_panicking);  // the global count is up, its own is not
  EXPECT_EQ(panic_count::get(), 1u);
  EXPECT_EQ(panic_count::decrease(), 0u);
  EXPECT_FALSE(nusk::thread::panicking());
  EXPECT_EQ(panic_count::GLOBAL_PANIC_COUNT.load(), 0u);
}

TEST(NativeThread, JoinOfAnUnjoinableThreadPanics) {
  // Detaching the thread behind the wrapper's back makes its later join fail, and the pause gives
  // the thread time to end first. The pattern leaves the error text and number open.
  EXPECT_DEATH(
      {
        auto t = nusk::sys::unix::thread::Thread::new_(0, pilv::FnOnceBox::new_([] {})).unwrap();
        pthread_detach(t.id());
        nusk::sys::unix::thread::Thread::sleep(Duration::from_millis(10));
        std::move(t).join();
      },
      "panicked at 'failed to join thread: .* \\(os error [0-9]+\\)'");
}
