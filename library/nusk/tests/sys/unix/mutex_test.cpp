/*
 * Checks that the plain and the reentrant mutex keep other threads out. The owner's own try_lock
 * answers differently for the two kinds, so `try_lock_elsewhere` asks from a new thread and gives
 * back a lock it gets, leaving the mutex as it was.
 */
#include <gtest/gtest.h>

#include <thread>
#include <type_traits>

#include "nusk/sys/unix/mutex.hpp"

using nusk::sys::unix::mutex::Mutex;
using nusk::sys::unix::mutex::ReentrantMutex;

namespace {

// Process-wide locks rely on constant initialisation and no destructor.
constinit Mutex STATIC_MUTEX;
static_assert(std::is_trivially_destructible_v<Mutex>);
static_assert(std::is_trivially_destructible_v<ReentrantMutex>);

template <class M>
bool try_lock_elsewhere(M& m) {
  bool taken = false;
  std::thread([&] {
    taken = m.try_lock();
    if (taken) m.unlock();
  }).join();
  // The join orders the thread's write before this read, so a plain bool is enough.
  return taken;
}

}  // namespace

TEST(Mutex, StaticMutexNeedsNoInit) {
  STATIC_MUTEX.lock();
  EXPECT_FALSE(try_lock_elsewhere(STATIC_MUTEX));
  STATIC_MUTEX.unlock();
  EXPECT_TRUE(try_lock_elsewhere(STATIC_MUTEX));
}

TEST(Mutex, InitialisedMutexExcludes) {
  Mutex m;
  m.init();
  EXPECT_TRUE(m.try_lock());
  EXPECT_FALSE(m.try_lock());  // a normal mutex refuses its owner too
  EXPECT_FALSE(try_lock_elsewhere(m));
  m.unlock();
  EXPECT_TRUE(try_lock_elsewhere(m));
  m.destroy();
}

TEST(Mutex, SerialisesThreads) {
  Mutex m;
  m.init();
  long counter = 0;
  auto work = [&] {
    for (int i = 0; i < 20'000; ++i) {
      m.lock();
      // The counter is not atomic, so overlapping threads could lose increments and end below
      // 40,000.
      ++counter;
      m.unlock();
    }
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  EXPECT_EQ(counter, 40'000);
  m.destroy();
}

TEST(ReentrantMutex, OwnerRelocksAndEveryLockNeedsItsUnlock) {
  ReentrantMutex m;
  m.init();
  m.lock();
  EXPECT_TRUE(m.try_lock());
  m.lock();
  EXPECT_FALSE(try_lock_elsewhere(m));
  m.unlock();
  m.unlock();
  // Three locks were taken and two released, so the owner still holds one.
  EXPECT_FALSE(try_lock_elsewhere(m));
  m.unlock();
  EXPECT_TRUE(try_lock_elsewhere(m));
  m.destroy();
}
