/*
 * Checks which holds of a reader-writer lock can coexist, by comparing what the holding thread and
 * a second thread can still take. The helper gives back whatever it manages to take, so the static
 * lock is unchanged between steps. The death tests build their own lock inside the dying child,
 * which ends while still holding it.
 */
#include <gtest/gtest.h>

#include <thread>
#include <type_traits>

#include "nusk/sys/unix/rwlock.hpp"
#include "panic_regex.hpp"

using nusk::sys::unix::rwlock::RWLock;
using test_support::panic_regex;

namespace {

constinit RWLock STATIC_LOCK;
static_assert(std::is_trivially_destructible_v<RWLock>);

struct Attempt {
  bool read, write;
};

// What another thread can take while the caller holds what it holds.
Attempt attempt_elsewhere(RWLock& lock) {
  // The read is released before the write is tried, or the probe's own read would make the write
  // fail.
  Attempt a{};
  std::thread([&] {
    a.read = lock.try_read();
    if (a.read) lock.read_unlock();
    a.write = lock.try_write();
    if (a.write) lock.write_unlock();
  }).join();
  return a;
}

}  // namespace

TEST(RWLock, ReadersShareWritersExclude) {
  RWLock& lock = STATIC_LOCK;
  lock.read();
  lock.read();  // several readers, the same thread among them
  Attempt a = attempt_elsewhere(lock);
  EXPECT_TRUE(a.read);
  EXPECT_FALSE(a.write);
  EXPECT_FALSE(lock.try_write());
  lock.read_unlock();
  lock.read_unlock();

  lock.write();
  a = attempt_elsewhere(lock);
  EXPECT_FALSE(a.read);
  EXPECT_FALSE(a.write);
  EXPECT_FALSE(lock.try_read());
  EXPECT_FALSE(lock.try_write());
  lock.write_unlock();

  a = attempt_elsewhere(lock);
  EXPECT_TRUE(a.read);
  EXPECT_TRUE(a.write);
  // A successful try leaves the lock held, so it needs the unlock below like a blocking write.
  EXPECT_TRUE(lock.try_write());
  lock.write_unlock();
}

TEST(RWLockDeathTest, WriteHolderAskingAgainPanics) {
  EXPECT_DEATH(
      {
        RWLock lock;
        lock.write();
        lock.read();
      },
      panic_regex("rwlock read lock would result in deadlock"));
  EXPECT_DEATH(
      {
        RWLock lock;
        lock.write();
        lock.write();
      },
      panic_regex("rwlock write lock would result in deadlock"));
}
