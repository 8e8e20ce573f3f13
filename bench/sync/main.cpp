// Locking: nusk::sync::Mutex<u64> beside std::mutex guarding a u64.
//
//   mutex_uncontended/<contender>    one thread: lock, increment, unlock
//   mutex_contended_4/<contender>    four threads increment under one lock;
//                                    one iteration is 1000 increments per thread
//
// Both contenders end in the same glibc mutex, so the target is that
// Mutex<T> (heap-boxed mutex, poison checks on lock and unlock) adds nothing
// measurable to it. The four-thread case keeps three helper threads alive for
// the whole run and starts them on each round through an atomic, so thread
// start-up is not measured.

#include <benchmark/benchmark.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <immintrin.h>

#include "nusk/sync/mutex.hpp"

namespace {

constexpr int kHelpers = 3;
constexpr int kOpsPerThread = 1000;

// Runs `work` kOpsPerThread times on this thread and on kHelpers helpers,
// once per benchmark iteration, and waits until all are done.
template <class Work>
void run_contended(benchmark::State& state, Work work) {
  // Each on its own cache line, away from the lock and the data: the
  // spinning readers must not disturb the lines the contenders fight over.
  alignas(64) std::atomic<unsigned> round{0};
  alignas(64) std::atomic<int> pending{0};
  alignas(64) std::atomic<bool> stop{false};
  std::vector<std::thread> helpers;
  for (int i = 0; i < kHelpers; ++i)
    helpers.emplace_back([&] {
      unsigned seen = 0;
      for (;;) {
        unsigned r;
        while ((r = round.load(std::memory_order_acquire)) == seen) {
          if (stop.load(std::memory_order_relaxed)) return;
          _mm_pause();
        }
        seen = r;
        for (int k = 0; k < kOpsPerThread; ++k) work();
        pending.fetch_sub(1, std::memory_order_release);
      }
    });
  for (auto _ : state) {
    pending.store(kHelpers, std::memory_order_relaxed);
    round.fetch_add(1, std::memory_order_release);
    for (int k = 0; k < kOpsPerThread; ++k) work();
    while (pending.load(std::memory_order_acquire) != 0) _mm_pause();
  }
  stop.store(true, std::memory_order_relaxed);
  for (auto& t : helpers) t.join();
  state.SetItemsProcessed(state.iterations() * (kHelpers + 1) * kOpsPerThread);
}

// The std side keeps its value beside the mutex, and both escape, so that
// each side updates memory as shared data is updated: otherwise the std
// value could live in a register across the lock calls. Both sides start on
// a cache line of their own, so that no neighbour on the stack shares it.
struct alignas(64) StdGuarded {
  std::mutex m;
  vesh::u64 value = 0;
};

void BM_MutexUncontendedNusk(benchmark::State& state) {
  alignas(64) nusk::sync::Mutex<vesh::u64> m(0);
  benchmark::DoNotOptimize(&m);
  for (auto _ : state) *m.lock().unwrap() += 1;
}

void BM_MutexUncontendedStd(benchmark::State& state) {
  StdGuarded s;
  benchmark::DoNotOptimize(&s);
  for (auto _ : state) {
    std::lock_guard<std::mutex> guard(s.m);
    s.value += 1;
  }
}

void BM_MutexContendedNusk(benchmark::State& state) {
  alignas(64) nusk::sync::Mutex<vesh::u64> m(0);
  run_contended(state, [&] { *m.lock().unwrap() += 1; });
  if (*m.lock().unwrap() != static_cast<vesh::u64>(state.iterations()) * (kHelpers + 1) * kOpsPerThread) state.SkipWithError("lost updates");
}

void BM_MutexContendedStd(benchmark::State& state) {
  StdGuarded s;
  run_contended(state, [&] {
    std::lock_guard<std::mutex> guard(s.m);
    s.value += 1;
  });
  if (s.value != static_cast<vesh::u64>(state.iterations()) * (kHelpers + 1) * kOpsPerThread) state.SkipWithError("lost updates");
}

}  // namespace

BENCHMARK(BM_MutexUncontendedNusk)->Name("mutex_uncontended/nusk");
BENCHMARK(BM_MutexUncontendedStd)->Name("mutex_uncontended/std");
BENCHMARK(BM_MutexContendedNusk)->Name("mutex_contended_4/nusk");
BENCHMARK(BM_MutexContendedStd)->Name("mutex_contended_4/std");
