// Channel throughput: 10^6 u64 sent through an unbounded channel and
// received on the benchmark's thread, beside the queue a C++ program would
// write itself (std::mutex, std::condition_variable and std::deque).
//
//   one_producer/<contender>     one sending thread
//   four_producers/<contender>   four sending threads, 250 000 values each
//   bounded_1024/<contender>     one sending thread, at most 1024 in flight
//                                (sync_channel; the std queue waits on a
//                                second condition variable while full)
//
// Both contenders start their sending threads with std::thread inside each
// iteration, so the thread start-up they share is part of both times.

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "nusk/sync/mpsc.hpp"

namespace {

using vesh::u64;

constexpr u64 kValues = 1000000;

// The straightforward queue: every push notifies, every pop locks.
class StdQueue {
 public:
  explicit StdQueue(std::size_t bound = SIZE_MAX) : bound_(bound) {}
  void push(u64 v) {
    {
      std::unique_lock<std::mutex> lock(m_);
      not_full_.wait(lock, [&] { return q_.size() < bound_; });
      q_.push_back(v);
    }
    not_empty_.notify_one();
  }
  u64 pop() {
    u64 v;
    {
      std::unique_lock<std::mutex> lock(m_);
      not_empty_.wait(lock, [&] { return !q_.empty(); });
      v = q_.front();
      q_.pop_front();
    }
    if (bound_ != SIZE_MAX) not_full_.notify_one();
    return v;
  }

 private:
  std::size_t bound_;
  std::mutex m_;
  std::condition_variable not_empty_, not_full_;
  std::deque<u64> q_;
};

void run_nusk(benchmark::State& state, int producers, vesh::usize bound) {
  for (auto _ : state) {
    u64 sum = 0;
    std::vector<std::thread> threads;
    auto drain = [&](auto& rx) {
      for (u64 i = 0; i < kValues; ++i) sum += rx.recv().unwrap();
    };
    if (bound == 0) {
      auto [tx, rx] = nusk::sync::mpsc::channel<u64>();
      for (int p = 0; p < producers; ++p)
        threads.emplace_back([tx = tx, producers] {
          for (u64 i = 0; i < kValues / producers; ++i) tx.send(i).unwrap();
        });
      drain(rx);
    } else {
      auto [tx, rx] = nusk::sync::mpsc::sync_channel<u64>(bound);
      for (int p = 0; p < producers; ++p)
        threads.emplace_back([tx = tx, producers] {
          for (u64 i = 0; i < kValues / producers; ++i) tx.send(i).unwrap();
        });
      drain(rx);
    }
    for (auto& t : threads) t.join();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}

void run_std(benchmark::State& state, int producers, vesh::usize bound) {
  for (auto _ : state) {
    u64 sum = 0;
    StdQueue q(bound == 0 ? SIZE_MAX : bound);
    std::vector<std::thread> threads;
    for (int p = 0; p < producers; ++p)
      threads.emplace_back([&q, producers] {
        for (u64 i = 0; i < kValues / producers; ++i) q.push(i);
      });
    for (u64 i = 0; i < kValues; ++i) sum += q.pop();
    for (auto& t : threads) t.join();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}

void one_producer_nusk(benchmark::State& s) { run_nusk(s, 1, 0); }
void one_producer_std(benchmark::State& s) { run_std(s, 1, 0); }
void four_producers_nusk(benchmark::State& s) { run_nusk(s, 4, 0); }
void four_producers_std(benchmark::State& s) { run_std(s, 4, 0); }
void bounded_nusk(benchmark::State& s) { run_nusk(s, 1, 1024); }
void bounded_std(benchmark::State& s) { run_std(s, 1, 1024); }

}  // namespace

BENCHMARK(one_producer_nusk)->Name("one_producer/nusk")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(one_producer_std)->Name("one_producer/std")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(four_producers_nusk)->Name("four_producers/nusk")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(four_producers_std)->Name("four_producers/std")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(bounded_nusk)->Name("bounded_1024/nusk")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(bounded_std)->Name("bounded_1024/std")->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
