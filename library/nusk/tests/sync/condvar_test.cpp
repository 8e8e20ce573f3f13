#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "nusk/sync/condvar.hpp"
#include "nusk/sync/mutex.hpp"
#include "nusk/time/instant.hpp"
#include "panic_regex.hpp"
#include "sync_test_support.hpp"

using namespace vesh::literals;
using nusk::sync::Condvar;
using nusk::sync::Mutex;
using nusk::sync::MutexGuard;
using nusk::sync::WaitTimeoutResult;
using nusk::time::Instant;
using sync_test::render;
using vesh::time::Duration;

namespace {

// A flag guarded by a mutex, set by another thread after a short delay so
// that the waiter is most likely asleep by then.
struct Signal {
  Mutex<bool> ready{false};
  Condvar cv;
  std::thread set_later(bool all = false) {
    return std::thread([this, all] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      *ready.lock().unwrap() = true;
      if (all)
        cv.notify_all();
      else
        cv.notify_one();
    });
  }
};

}  // namespace

TEST(Condvar, WaitTimeoutWithoutNotifyTimesOut) {
  const Duration cases[] = {Duration::ZERO, Duration::from_millis(20)};
  Signal s;
  for (Duration dur : cases) {
    SCOPED_TRACE(static_cast<unsigned long>(dur.as_nanos()));
    Instant start = Instant::now();
    auto [guard, res] = s.cv.wait_timeout(s.ready.lock().unwrap(), dur).unwrap();
    EXPECT_TRUE(res.timed_out());
    EXPECT_GE(start.elapsed(), dur);
    EXPECT_FALSE(*guard);  // the lock is held again
    EXPECT_TRUE(s.ready.try_lock().is_err());
  }
}

TEST(Condvar, WaitTimeoutIsNotified) {
  Signal s;
  std::thread t = s.set_later();
  auto guard = s.ready.lock().unwrap();
  WaitTimeoutResult res(true);
  // Loops over spurious wake-ups; Duration::MAX waits until the end of the
  // clock's range rather than failing.
  while (!*guard) std::tie(guard, res) = s.cv.wait_timeout(std::move(guard), Duration::MAX).unwrap();
  EXPECT_FALSE(res.timed_out());
  t.join();
}

TEST(Condvar, WaitWhileReturnsWithTheConditionFalse) {
  // A producer hands over values one at a time; the consumer waits for each.
  Mutex<std::vector<int>> queue;
  Condvar cv;
  std::thread producer([&] {
    for (int i = 1; i <= 3; ++i) {
      queue.lock().unwrap()->push_back(i);
      cv.notify_one();
    }
  });
  std::vector<int> got;
  while (got.size() < 3) {
    auto guard = cv.wait_while(queue.lock().unwrap(), [](std::vector<int>& q) { return q.empty(); }).unwrap();
    EXPECT_FALSE(guard->empty());
    got.insert(got.end(), guard->begin(), guard->end());
    guard->clear();
  }
  producer.join();
  EXPECT_EQ(got, (std::vector<int>{1, 2, 3}));
}

TEST(Condvar, WaitTimeoutWhile) {
  Signal s;
  // Condition never becomes false: times out after the whole duration.
  Instant start = Instant::now();
  auto [g1, r1] =
      s.cv.wait_timeout_while(s.ready.lock().unwrap(), Duration::from_millis(20), [](bool& r) { return !r; }).unwrap();
  EXPECT_TRUE(r1.timed_out());
  EXPECT_GE(start.elapsed(), Duration::from_millis(20));
  { MutexGuard<bool> release = std::move(g1); }

  // Condition becomes false: not timed out, with the lock held.
  std::thread t = s.set_later(true);
  auto [g2, r2] =
      s.cv.wait_timeout_while(s.ready.lock().unwrap(), Duration::from_secs(60), [](bool& r) { return !r; }).unwrap();
  EXPECT_FALSE(r2.timed_out());
  EXPECT_TRUE(*g2);
  { MutexGuard<bool> release = std::move(g2); }
  t.join();

  // Condition already false: returns at once, even with no time at all.
  auto [g3, r3] = s.cv.wait_timeout_while(s.ready.lock().unwrap(), Duration::ZERO, [](bool& r) { return !r; }).unwrap();
  EXPECT_FALSE(r3.timed_out());
}

TEST(Condvar, WaitReportsPoisonSetWhileAsleep) {
  Signal s;
  std::thread t([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    auto guard = s.ready.lock().unwrap();
    *guard = true;
    sync_test::drop_while_panicking(std::move(guard));
    s.cv.notify_one();
  });
  auto guard = s.ready.lock().unwrap();
  bool poisoned = false;
  while (!*guard) {
    auto r = s.cv.wait(std::move(guard));
    poisoned = r.is_err();
    guard = poisoned ? std::move(r).unwrap_err().into_inner() : std::move(r).unwrap();
  }
  EXPECT_TRUE(poisoned);
  t.join();
}

TEST(Condvar, StaysBoundToItsMutexAcrossAMove) {
  // The binding is the pthread mutex's address, which lives on the heap: a
  // moved Mutex is the same mutex to the condition variable.
  Mutex<int> first(0);
  Condvar cv;
  (void)cv.wait_timeout(first.lock().unwrap(), Duration::ZERO).unwrap();
  Mutex<int> moved(std::move(first));
  (void)cv.wait_timeout(moved.lock().unwrap(), Duration::ZERO).unwrap();
  Condvar moved_cv(std::move(cv));
  (void)moved_cv.wait_timeout(moved.lock().unwrap(), Duration::ZERO).unwrap();
}

TEST(CondvarDeathTest, TwoMutexesPanic) {
  EXPECT_DEATH(
      {
        Mutex<int> a(0);
        Mutex<int> b(0);
        Condvar cv;
        (void)cv.wait_timeout(a.lock().unwrap(), Duration::ZERO).unwrap();
        (void)cv.wait_timeout(a.lock().unwrap(), Duration::ZERO).unwrap();  // the first mutex again is fine
        (void)cv.wait_timeout(b.lock().unwrap(), Duration::ZERO).unwrap();
      },
      test_support::panic_regex("attempted to use a condition variable with two mutexes"));
}

TEST(CondvarDebug, Forms) {
  Condvar cv;
  EXPECT_EQ(render("{:?}"_f, cv), "Condvar { .. }");
  EXPECT_EQ(render("{:>16?}|"_f, cv), "  Condvar { .. }|");
  EXPECT_EQ(render("{:?}"_f, WaitTimeoutResult(true)), "WaitTimeoutResult(true)");
  EXPECT_EQ(render("{:#?}"_f, WaitTimeoutResult(false)), "WaitTimeoutResult(\n    false,\n)");
}
