/*
 * Exercises the condition variable with its mutex: timeouts, wake-ups from another thread and a
 * duration beyond the clock's range. The fixture supplies both, plus the `ready` flag they guard.
 * Tests that expect a wake-up loop on that flag under the mutex, so a spurious wake-up or a
 * notification sent before the wait does no harm.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <type_traits>

#include "nusk/sys/unix/condvar.hpp"
#include "nusk/sys/unix/mutex.hpp"
#include "nusk/time/instant.hpp"

using nusk::sys::unix::condvar::Condvar;
using nusk::sys::unix::mutex::Mutex;
using nusk::time::Instant;
using vesh::time::Duration;

namespace {

// With no destructor to do it, the fixture has to call destroy() itself.
static_assert(std::is_trivially_destructible_v<Condvar>);

struct CondvarTest : testing::Test {
  Mutex mutex;
  Condvar cond;
  bool ready = false;
  void SetUp() override {
    mutex.init();
    cond.init();
  }
  void TearDown() override {
    cond.destroy();
    mutex.destroy();
  }
  // Sets `ready` under the lock and wakes a waiter, after a short delay so
  // that the waiter is most likely asleep by then.
  std::thread notifier() {
    return std::thread([this] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      mutex.lock();
      ready = true;
      // The mutex is still held here, so a woken waiter returns from its wait only after the
      // unlock, with `ready` already set.
      cond.notify_one();
      mutex.unlock();
    });
  }
};

}  // namespace

TEST_F(CondvarTest, TimedWaitWithoutNotifyTimesOut) {
  struct Case {
    Duration timeout;
  };
  const Case cases[] = {{Duration::ZERO}, {Duration::from_nanos(1)}, {Duration::from_millis(20)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned long>(c.timeout.as_nanos()));
    mutex.lock();
    Instant start = Instant::now();
    bool woken = cond.wait_timeout(mutex, c.timeout);
    Duration waited = start.elapsed();
    mutex.unlock();
    EXPECT_FALSE(woken);
    // `start` is taken before the wait, so returning early would show as a shorter time, even for
    // the 20 ms case.
    EXPECT_GE(waited, c.timeout);
  }
}

TEST_F(CondvarTest, NotifyFromAnotherThreadWakesATimedWait) {
  std::thread t = notifier();
  mutex.lock();
  // Starts true because the loop is skipped if the notifier gets in first. The ten-second bound
  // turns a lost wake-up into a failure, not a hang.
  bool woken = true;
  Instant start = Instant::now();
  while (!ready && start.elapsed() < Duration::from_secs(10)) woken = cond.wait_timeout(mutex, Duration::from_secs(10));
  mutex.unlock();
  t.join();
  EXPECT_TRUE(ready);
  EXPECT_TRUE(woken);
}

TEST_F(CondvarTest, DurationBeyondTheClockRangeWaitsWithoutPanicking) {
  std::thread t = notifier();
  mutex.lock();
  // Starts false, so the last check passes only if a wait took place and reported a wake-up.
  bool woken = false;
  while (!ready) woken = cond.wait_timeout(mutex, Duration::MAX);
  mutex.unlock();
  t.join();
  EXPECT_TRUE(woken);
}

TEST_F(CondvarTest, UntimedWaitAndNotifyAll) {
  std::atomic<int> awake{0};
  auto waiter = [&] {
    mutex.lock();
    while (!ready) cond.wait(mutex);
    mutex.unlock();
    ++awake;
  };
  std::thread a(waiter), b(waiter);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  mutex.lock();
  ready = true;
  // Must wake both threads: one left asleep would block its join below.
  cond.notify_all();
  mutex.unlock();
  a.join();
  b.join();
  EXPECT_EQ(awake.load(), 2);
}
