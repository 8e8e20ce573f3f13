/*
 * Runs real threads through a reusable barrier, counting leaders and early leavers in atomics that
 * are judged after the threads are joined. Smaller cases pin down which arrival leads, the sizes
 * that never block, and the debug text.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "nusk/sync/barrier.hpp"
#include "sync_test_support.hpp"

using namespace vesh::literals;
using nusk::sync::Barrier;
using nusk::sync::BarrierWaitResult;
using sync_test::render;

TEST(Barrier, OneLeaderPerGenerationAndNobodyPassesEarly) {
  constexpr int kThreads = 4, kGenerations = 50;
  Barrier barrier(kThreads);
  std::atomic<int> leaders[kGenerations] = {};
  // Each thread raises arrived[g] before it waits, so one that gets past generation g must read
  // exactly 4 there; a lower count means it was let through too early.
  std::atomic<int> arrived[kGenerations] = {};
  std::atomic<int> early{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      for (int g = 0; g < kGenerations; ++g) {
        arrived[g].fetch_add(1);
        BarrierWaitResult r = barrier.wait();
        // Everyone of this generation has arrived before anyone leaves.
        if (arrived[g].load() != kThreads) early.fetch_add(1);
        if (r.is_leader()) leaders[g].fetch_add(1);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(early.load(), 0);
  for (int g = 0; g < kGenerations; ++g) {
    SCOPED_TRACE(g);
    EXPECT_EQ(leaders[g].load(), 1);
  }
}

TEST(Barrier, TheLastArrivalLeadsAndReleasesTheOthers) {
  Barrier barrier(3);
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 2; ++i)
    waiters.emplace_back([&] {
      EXPECT_FALSE(barrier.wait().is_leader());
      released.fetch_add(1);
    });
  // The main thread has to be the third arrival to lead, so the sleep gives both waiters time to
  // reach wait() first.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(released.load(), 0);  // the first two block
  EXPECT_TRUE(barrier.wait().is_leader());
  for (auto& t : waiters) t.join();
  EXPECT_EQ(released.load(), 2);
}

TEST(Barrier, ZeroOrOneThreadNeverBlocks) {
  for (vesh::usize n : {0, 1}) {
    SCOPED_TRACE(n);
    Barrier barrier(n);
    // Each lone call completes a generation and leads it, and a size of 0 behaves just like 1.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(barrier.wait().is_leader());
  }
}

TEST(BarrierDebug, Forms) {
  Barrier barrier(2);
  EXPECT_EQ(render("{:?}"_f, barrier), "Barrier { .. }");
  EXPECT_EQ(render("{:<16?}|"_f, barrier), "Barrier { .. }  |");
  EXPECT_EQ(render("{:?}"_f, BarrierWaitResult(true)), "BarrierWaitResult { is_leader: true }");
}
