/*
 * Exercises the mutex, reader-writer and reentrant lock wrappers by asking a second thread what it
 * can take while this one holds the lock. The helper joins its thread before it returns, so a
 * plain bool carries the answer without a race. A probe that succeeds has to release the lock
 * itself, or the following steps would find it taken.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <type_traits>

#include "nusk/sys_common/mutex.hpp"
#include "nusk/sys_common/remutex.hpp"
#include "nusk/sys_common/rwlock.hpp"

using nusk::sys_common::mutex::MovableMutex;
using nusk::sys_common::mutex::StaticMutex;
using nusk::sys_common::remutex::ReentrantMutex;

namespace {

// Process-wide locks need constant initialisation and no destructor.
constinit StaticMutex STATIC_LOCK;
constinit nusk::sys_common::rwlock::RWLock STATIC_RWLOCK;
static_assert(std::is_trivially_destructible_v<StaticMutex>);
static_assert(std::is_trivially_destructible_v<nusk::sys_common::rwlock::RWLock>);

template <class F>
bool elsewhere(F f) {
  bool r = false;
  std::thread([&] { r = f(); }).join();
  return r;
}

}  // namespace

TEST(StaticMutex, GuardHoldsUntilScopeEnds) {
  std::atomic<bool> got{false};
  // Declared outside the guard's scope because it can only be joined once the guard is gone;
  // joining inside would wait for a thread that waits for this lock.
  std::thread t;
  {
    auto guard = STATIC_LOCK.lock();
    t = std::thread([&] {
      auto g = STATIC_LOCK.lock();
      got = true;
    });
    // Gives the thread time to reach the lock. A slow start cannot fail the check, as the flag is
    // set only after the lock is obtained.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(got.load());
  }
  t.join();
  EXPECT_TRUE(got.load());
}

TEST(SharedRWLock, StaticAndBoxedShareReadersExcludeWriters) {
  nusk::sys_common::rwlock::MovableRWLock boxed;
  auto check = [](auto& lock) {
    lock.read();
    EXPECT_TRUE(elsewhere([&] {
      bool r = lock.try_read();
      if (r) lock.read_unlock();
      return r;
    }));
    EXPECT_FALSE(elsewhere([&] { return lock.try_write(); }));
    lock.read_unlock();
    lock.write();
    EXPECT_FALSE(elsewhere([&] { return lock.try_read(); }));
    lock.write_unlock();
  };
  check(STATIC_RWLOCK);
  check(boxed);
}

TEST(MovableMutex, KeepsItsAddressAcrossMoves) {
  MovableMutex a;
  // Taken before the move, so the comparison shows that the underlying lock itself stays put.
  auto* raw = &a.raw();
  MovableMutex b(std::move(a));
  EXPECT_EQ(&b.raw(), raw);
  b.raw_lock();
  EXPECT_FALSE(elsewhere([&] { return b.try_lock(); }));
  b.raw_unlock();
  EXPECT_TRUE(elsewhere([&] {
    bool taken = b.try_lock();
    if (taken) b.raw_unlock();
    return taken;
  }));
}

TEST(Remutex, OwnerRelocksOthersWait) {
  ReentrantMutex<int> m(5);
  m.init();
  auto try_other = [&] {
    // The option and its guard are temporaries, so a successful try is released before the answer
    // is returned.
    return elsewhere([&] { return m.try_lock().is_some(); });
  };
  {
    auto outer = m.lock();
    {
      auto inner = m.lock();  // no deadlock
      auto again = m.try_lock();
      ASSERT_TRUE(again.is_some());
      EXPECT_EQ(**again + *inner + *outer, 15);
      EXPECT_FALSE(try_other());
    }
    // One hold is left: still locked.
    EXPECT_FALSE(try_other());
  }
  EXPECT_TRUE(try_other());
}
