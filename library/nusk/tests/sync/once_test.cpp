/*
 * Checks one-time execution: a single closure runs however many threads call, later calls do
 * nothing, a forcing call recovers a poisoned Once, and the Debug text follows the state. Closures
 * record their runs in counters, which the assertions read once the threads involved are joined.
 * The Onces at namespace scope keep their state between uses, so the tests that use them expect to
 * find them fresh and leave them completed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "nusk/sync/once.hpp"
#include "nusk/thread.hpp"
#include "panic_regex.hpp"
#include "test_sink.hpp"

using nusk::sync::Once;
using nusk::sync::OnceState;

namespace {

// Statics need no run-time initialisation.
constinit Once STATIC_ONCE;

template <class T>
std::string debug_of(const T& value, void (*setup)(vesh::fmt::Formatter&) = [](vesh::fmt::Formatter&) {}) {
  return test_support::format_with<vesh::fmt::Debug>(value, setup);
}

}  // namespace

TEST(Once, TenThreadsRunTheClosureOnceAndAllWaitForIt) {
  Once once;
  std::atomic<int> runs{0};
  std::atomic<bool> finished{false};
  std::atomic<int> saw_unfinished{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 10; ++i) {
    threads.emplace_back([&] {
      once.call_once([&] {
        ++runs;
        // Long enough for the others to queue up behind it.
        nusk::thread::sleep_ms(50);
        // Set as the last step of the closure, so a caller let through too early would still read
        // false below and be counted.
        finished = true;
      });
      if (!finished) ++saw_unfinished;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(saw_unfinished, 0);
  EXPECT_TRUE(once.is_completed());
}

TEST(Once, CompletedOnceRunsNothingMore) {
  int runs = 0;
  STATIC_ONCE.call_once([&] { ++runs; });
  STATIC_ONCE.call_once([&] { ++runs; });
  STATIC_ONCE.call_once_force([&](const OnceState&) { ++runs; });
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(STATIC_ONCE.is_completed());
}

namespace {

Once completed_for_exit;
int late_calls = 0;
// Its destructor calls a completed Once while the thread is ending. The outcome reaches the test
// through `late_calls`.
struct CallsOnceAtExit {
  bool armed = true;
  CallsOnceAtExit() = default;
  // Disarms the source, so that a temporary moved into the thread-local slot does not raise
  // `late_calls` when it dies.
  CallsOnceAtExit(CallsOnceAtExit&& o) noexcept : armed(o.armed) { o.armed = false; }
  ~CallsOnceAtExit() {
    if (!armed) return;
    // The thread's record is gone by now: waiting would panic, but a
    // completed Once never looks at it.
    completed_for_exit.call_once([] { ++late_calls; });
    // Reached only if the call above returned. A total of 1 means its closure was skipped; 2 would
    // mean that it ran.
    ++late_calls;
  }
};
VORN_THREAD_LOCAL(CallsOnceAtExit, CALLS_ONCE_AT_EXIT, CallsOnceAtExit());

}  // namespace

TEST(Once, CompletedPathNeedsNoThreadHandle) {
  // Must complete before the thread starts, or the destructor would not take the completed path.
  completed_for_exit.call_once([] {});
  std::thread([] {
    CALLS_ONCE_AT_EXIT.with([](CallsOnceAtExit&) {});
    (void)nusk::thread::current();
  }).join();
  EXPECT_EQ(late_calls, 1);
}

TEST(Once, PoisonedRunsAndTheirRecovery) {
  Once once;
  once.call_once_force([](const OnceState& s) {
    EXPECT_FALSE(s.poisoned());
    // Marks this run as failed although the closure returns normally, so the Once does not become
    // completed.
    s.poison();
  });
  EXPECT_FALSE(once.is_completed());
  // The death test runs its statement in a child process, so `once` is still poisoned here for the
  // recovery below.
  EXPECT_DEATH(once.call_once([] {}), test_support::panic_regex("Once instance has previously been poisoned"));

  bool saw_poison = false;
  once.call_once_force([&](const OnceState& s) { saw_poison = s.poisoned(); });
  EXPECT_TRUE(saw_poison);
  EXPECT_TRUE(once.is_completed());
  int runs = 0;
  once.call_once([&] { ++runs; });
  EXPECT_EQ(runs, 0);
}

TEST(Once, PoisoningWakesWaitersAndAForcingOneRunsAgain) {
  Once once;
  std::atomic<int> runs{0};
  std::atomic<int> recovered{0};
  std::thread first([&] {
    once.call_once_force([&](const OnceState& s) {
      ++runs;
      nusk::thread::sleep_ms(50);
      s.poison();
    });
  });
  // Gives `first` time to enter its 50 ms closure, so that the waiters most likely queue behind
  // it.
  nusk::thread::sleep_ms(10);
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i) {
    waiters.emplace_back([&] {
      once.call_once_force([&](const OnceState& s) {
        ++runs;
        if (s.poisoned()) ++recovered;
      });
    });
  }
  first.join();
  for (auto& t : waiters) t.join();
  // One poisoned run plus one recovering run by a waiter; the other two waiters then find the Once
  // completed.
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(recovered, 1);
  EXPECT_TRUE(once.is_completed());
}

TEST(Once, DebugForms) {
  Once once;
  EXPECT_EQ(debug_of(once), "Once { .. }");
  // The text has 11 characters, so a width of 14 adds three spaces on the right.
  EXPECT_EQ(debug_of(once, [](vesh::fmt::Formatter& f) { f.set_width(vesh::Some(vesh::usize{14})); }),
            "Once { .. }   ");
  once.call_once_force([](const OnceState& s) {
    EXPECT_EQ(debug_of(s), "OnceState { poisoned: false, set_state_on_drop_to: 3 }");
    s.poison();
    // `poisoned` tells how the Once was before this run, so it stays false; poison() changes only
    // the state to be set afterwards.
    EXPECT_EQ(debug_of(s), "OnceState { poisoned: false, set_state_on_drop_to: 1 }");
  });
}
