#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "nusk/sync/barrier.hpp"
#include "nusk/sync/rwlock.hpp"
#include "panic_regex.hpp"
#include "sync_test_support.hpp"

using namespace vesh::literals;
using nusk::sync::RwLock;
using sync_test::render;

namespace {

struct Taken {
  bool read, write;
};

// What another thread can take while the caller holds what it holds.
template <class T>
Taken attempt_elsewhere(const RwLock<T>& lock) {
  Taken t{};
  std::thread([&] {
    t.read = lock.try_read().is_ok();
    t.write = lock.try_write().is_ok();
  }).join();
  return t;
}

}  // namespace

TEST(RwLock, ReadersShareAWriterExcludes) {
  RwLock<int> lock(1);
  {
    auto r1 = lock.read().unwrap();
    auto r2 = lock.read().unwrap();  // the same thread reads twice
    Taken t = attempt_elsewhere(lock);
    EXPECT_TRUE(t.read);
    EXPECT_FALSE(t.write);
    EXPECT_EQ(*r1 + *r2, 2);
  }
  {
    auto w = lock.write().unwrap();
    *w = 5;
    Taken t = attempt_elsewhere(lock);
    EXPECT_FALSE(t.read);
    EXPECT_FALSE(t.write);
    EXPECT_TRUE(lock.try_read().unwrap_err().is_would_block());
  }
  Taken t = attempt_elsewhere(lock);
  EXPECT_TRUE(t.read);
  EXPECT_TRUE(t.write);
  EXPECT_EQ(*lock.read().unwrap(), 5);
}

TEST(RwLock, ReadersHoldTheLockTogether) {
  // Every reader waits at the barrier with its read guard held: this passes
  // only if all of them hold the lock at the same time.
  constexpr int kReaders = 4;
  RwLock<int> lock(7);
  nusk::sync::Barrier all_in(kReaders);
  std::atomic<int> sum{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < kReaders; ++i)
    readers.emplace_back([&] {
      auto guard = lock.read().unwrap();
      all_in.wait();
      sum.fetch_add(*guard);
    });
  for (auto& t : readers) t.join();
  EXPECT_EQ(sum.load(), kReaders * 7);
}

TEST(RwLock, WritersNeverOverlapReadersOrEachOther) {
  // Writers keep two fields equal but change them one after the other; a
  // reader or writer that ever sees them differ overlapped a writer.
  struct Pair {
    long a = 0, b = 0;
  };
  RwLock<Pair> lock;
  std::atomic<int> torn{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 5000; ++i) {
        auto w = lock.write().unwrap();
        if (w->a != w->b) torn.fetch_add(1);
        w->a += 1;
        w->b += 1;
      }
    });
  for (int t = 0; t < 2; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 5000; ++i) {
        auto r = lock.read().unwrap();
        if (r->a != r->b) torn.fetch_add(1);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(torn.load(), 0);
  Pair end = std::move(lock).into_inner().unwrap();
  EXPECT_EQ(end.a, 10000);
  EXPECT_EQ(end.b, 10000);
}

TEST(RwLockPoison, OnlyAPanickingWriterPoisons) {
  RwLock<int> lock(3);
  sync_test::drop_while_panicking(lock.read().unwrap());
  EXPECT_FALSE(lock.is_poisoned());

  sync_test::drop_while_panicking(lock.write().unwrap());
  EXPECT_TRUE(lock.is_poisoned());
  // Both kinds of access now answer Err, holding the lock.
  {
    auto r = lock.read();
    ASSERT_TRUE(r.is_err());
    auto guard = std::move(r).unwrap_err().into_inner();
    EXPECT_EQ(*guard, 3);
    EXPECT_FALSE(attempt_elsewhere(lock).write);
  }
  {
    auto w = lock.try_write();
    ASSERT_TRUE(w.is_err());
    EXPECT_TRUE(w.unwrap_err().is_poisoned());
  }
  EXPECT_TRUE(lock.get_mut().is_err());
  EXPECT_EQ(std::move(lock).into_inner().unwrap_err().into_inner(), 3);
}

TEST(RwLockDebug, ShowsDataOrLocked) {
  RwLock<int> lock(9);
  EXPECT_EQ(render("{:?}"_f, lock), "RwLock { data: 9 }");
  {
    auto r = lock.read().unwrap();
    EXPECT_EQ(render("{:?}"_f, lock), "RwLock { data: 9 }");  // readers share
  }
  {
    auto w = lock.write().unwrap();
    // Held for writing by this very thread: no deadlock panic, no block.
    EXPECT_EQ(render("{:?}"_f, lock), "RwLock { data: <locked> }");
  }
  EXPECT_TRUE(lock.try_write().is_ok());
}

TEST(RwLockDeathTest, WriterAskingAgainPanics) {
  EXPECT_DEATH(
      {
        RwLock<int> lock(0);
        auto w = lock.write().unwrap();
        (void)lock.read();
      },
      test_support::panic_regex("rwlock read lock would result in deadlock"));
  EXPECT_DEATH(
      {
        RwLock<int> lock(0);
        auto w = lock.write().unwrap();
        (void)lock.write();
      },
      test_support::panic_regex("rwlock write lock would result in deadlock"));
}
