// Threads beside std: a completed Once, a park/unpark ping-pong between two
// threads, and spawning and joining a thread that does nothing.
//
// Names are "<case>/<contender>"; tools/bench_ratios.py turns a run into the
// table of ratios.

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "nusk/sync/once.hpp"
#include "nusk/thread.hpp"

namespace {

void once_completed_nusk(benchmark::State& state) {
  static nusk::sync::Once once;
  int runs = 0;
  for (auto _ : state) {
    once.call_once([&] { ++runs; });
    benchmark::DoNotOptimize(runs);
  }
}

void once_completed_std(benchmark::State& state) {
  static std::once_flag once;
  int runs = 0;
  for (auto _ : state) {
    std::call_once(once, [&] { ++runs; });
    benchmark::DoNotOptimize(runs);
  }
}

// One round trip: the main thread wakes its partner and waits to be woken.
void pingpong_nusk(benchmark::State& state) {
  std::atomic<bool> stop{false};
  std::atomic<int> turn{0};  // 0: partner's turn is over, 1: partner may go
  nusk::thread::Thread me = nusk::thread::current();
  auto partner = nusk::thread::spawn([&, me = me.clone()] {
    for (;;) {
      while (turn.load(std::memory_order_acquire) != 1) {
        if (stop.load(std::memory_order_acquire)) return;
        nusk::thread::park();
      }
      turn.store(0, std::memory_order_release);
      me.unpark();
    }
  });
  nusk::thread::Thread other = partner.thread().clone();
  for (auto _ : state) {
    turn.store(1, std::memory_order_release);
    other.unpark();
    while (turn.load(std::memory_order_acquire) != 0) nusk::thread::park();
  }
  stop.store(true, std::memory_order_release);
  other.unpark();
  (void)std::move(partner).join();
}

void pingpong_std(benchmark::State& state) {
  std::mutex m;
  std::condition_variable cv;
  int turn = 0;
  bool stop = false;
  std::thread partner([&] {
    std::unique_lock<std::mutex> lock(m);
    for (;;) {
      cv.wait(lock, [&] { return turn == 1 || stop; });
      if (stop) return;
      turn = 0;
      cv.notify_all();
    }
  });
  for (auto _ : state) {
    std::unique_lock<std::mutex> lock(m);
    turn = 1;
    cv.notify_all();
    cv.wait(lock, [&] { return turn == 0; });
  }
  {
    std::lock_guard<std::mutex> lock(m);
    stop = true;
  }
  cv.notify_all();
  partner.join();
}

void spawn_join_nusk(benchmark::State& state) {
  for (auto _ : state) {
    auto h = nusk::thread::spawn([] {});
    (void)std::move(h).join();
  }
}

void spawn_join_std(benchmark::State& state) {
  for (auto _ : state) {
    std::thread t([] {});
    t.join();
  }
}

}  // namespace

BENCHMARK(once_completed_nusk)->Name("once_completed/nusk");
BENCHMARK(once_completed_std)->Name("once_completed/std");
BENCHMARK(pingpong_nusk)->Name("park_pingpong/nusk")->UseRealTime();
BENCHMARK(pingpong_std)->Name("park_pingpong/std")->UseRealTime();
BENCHMARK(spawn_join_nusk)->Name("spawn_join/nusk")->UseRealTime();
BENCHMARK(spawn_join_std)->Name("spawn_join/std")->UseRealTime();
