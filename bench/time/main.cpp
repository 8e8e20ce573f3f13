// Reading the monotonic clock: Instant::now() against
// std::chrono::steady_clock::now() and a bare clock_gettime. All three end in
// the vDSO; the target is that Instant adds nothing to it.

#include <benchmark/benchmark.h>

#include <chrono>
#include <time.h>

#include "nusk/time/instant.hpp"

static void BM_InstantNow(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(nusk::time::Instant::now());
}
BENCHMARK(BM_InstantNow);

static void BM_SteadyClockNow(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(std::chrono::steady_clock::now());
}
BENCHMARK(BM_SteadyClockNow);

static void BM_ClockGettime(benchmark::State& state) {
  for (auto _ : state) {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    benchmark::DoNotOptimize(t);
  }
}
BENCHMARK(BM_ClockGettime);

static void BM_InstantElapsed(benchmark::State& state) {
  nusk::time::Instant start = nusk::time::Instant::now();
  for (auto _ : state) benchmark::DoNotOptimize(start.elapsed());
}
BENCHMARK(BM_InstantElapsed);
