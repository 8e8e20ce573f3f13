// The cost of catching: catch_unwind around a closure that returns normally
// beside a direct call, and a panic caught by catch_unwind beside a C++
// throw and catch through the same depth of frames with destructors.
//
// Names are "<case>/<contender>"; tools/bench_ratios.py turns a run into the
// table of ratios.

#include <benchmark/benchmark.h>

#include <stdexcept>

#include "nusk/panic.hpp"
#include "vesh/panicking.hpp"

namespace {

constexpr int kDepth = 8;

// A frame with a destructor, so unwinding has cleanup work in every frame.
struct Counted {
  int* counter;
  ~Counted() { ++*counter; }
};

__attribute__((noinline)) int leaf(int x) {
  benchmark::DoNotOptimize(x);
  return x + 1;
}

// Read at run time, so the compiler cannot treat the bottom frame as never
// returning.
volatile bool raising = true;

template <class Raise>
__attribute__((noinline)) int descend(int depth, int* counter, Raise& raise) {
  Counted guard{counter};
  if (depth == 0) {
    if (raising) raise();
    return 0;
  }
  int r = descend(depth - 1, counter, raise);
  benchmark::DoNotOptimize(r);
  return r + 1;
}

void no_panic_direct(benchmark::State& state) {
  int x = 0;
  for (auto _ : state) {
    x = leaf(x);
    benchmark::DoNotOptimize(x);
  }
}

void no_panic_catch_unwind(benchmark::State& state) {
  int x = 0;
  for (auto _ : state) {
    auto r = nusk::panic::catch_unwind([&] { return leaf(x); });
    x = r.value_unchecked();
    benchmark::DoNotOptimize(x);
  }
}

void panic_caught(benchmark::State& state) {
  nusk::panic::set_hook([](const vesh::panic::PanicInfo&) {});
  int counter = 0;
  auto raise = [] { vesh::panicking::panic("boom"); };
  for (auto _ : state) {
    auto r = nusk::panic::catch_unwind([&] { return descend(kDepth, &counter, raise); });
    benchmark::DoNotOptimize(r);
  }
  (void)nusk::panic::take_hook();
  if (counter != static_cast<int>(state.iterations()) * (kDepth + 1)) state.SkipWithError("destructors did not run");
}

void cpp_throw_caught(benchmark::State& state) {
  int counter = 0;
  auto raise = [] { throw std::runtime_error("boom"); };
  for (auto _ : state) {
    try {
      int r = descend(kDepth, &counter, raise);
      benchmark::DoNotOptimize(r);
    } catch (const std::runtime_error& e) {
      benchmark::DoNotOptimize(&e);
    }
  }
  if (counter != static_cast<int>(state.iterations()) * (kDepth + 1)) state.SkipWithError("destructors did not run");
}

}  // namespace

BENCHMARK(no_panic_direct)->Name("no_panic/direct");
BENCHMARK(no_panic_catch_unwind)->Name("no_panic/nusk");
BENCHMARK(panic_caught)->Name("panic_depth8/nusk");
BENCHMARK(cpp_throw_caught)->Name("panic_depth8/cpp_throw");
BENCHMARK_MAIN();
