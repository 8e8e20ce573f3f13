// The ordered map beside std::map and absl::btree_map on 10^6 random u64
// keys: inserting them all into an empty map, looking each up (hits), looking
// up as many absent keys (misses), removing them all, and walking the full
// map in order. Every contender sees the same keys in the same order; the
// maps are built and dropped outside the timed loop where that is not what
// is measured.
//
// Names are "<case>/<contender>"; tools/bench_ratios.py turns a run into the
// table of ratios.

#include <benchmark/benchmark.h>

#include <absl/container/btree_map.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "pilv/collections/btree/map.hpp"

namespace {

constexpr std::size_t kCount = 1000000;

struct Keys {
  std::vector<std::uint64_t> present;  // even numbers, in random order
  std::vector<std::uint64_t> absent;   // odd numbers
  std::vector<std::uint64_t> shuffled; // `present` in another order
};

const Keys& keys() {
  static const Keys k = [] {
    Keys out;
    std::mt19937_64 rng(0x5eed);
    out.present.reserve(kCount);
    while (out.present.size() < kCount) out.present.push_back(rng() & ~std::uint64_t{1});
    std::sort(out.present.begin(), out.present.end());
    out.present.erase(std::unique(out.present.begin(), out.present.end()), out.present.end());
    while (out.present.size() < kCount) out.present.push_back(out.present.back() + 2);
    std::shuffle(out.present.begin(), out.present.end(), rng);
    for (std::uint64_t k : out.present) out.absent.push_back(k | 1);
    std::shuffle(out.absent.begin(), out.absent.end(), rng);
    out.shuffled = out.present;
    std::shuffle(out.shuffled.begin(), out.shuffled.end(), rng);
    return out;
  }();
  return k;
}

using Nusk = pilv::collections::BTreeMap<std::uint64_t, std::uint64_t>;
using Std = std::map<std::uint64_t, std::uint64_t>;
using Absl = absl::btree_map<std::uint64_t, std::uint64_t>;

void put(Nusk& m, std::uint64_t k) { m.insert(k, k); }
void put(Std& m, std::uint64_t k) { m.emplace(k, k); }
void put(Absl& m, std::uint64_t k) { m.emplace(k, k); }

std::uint64_t lookup(const Nusk& m, std::uint64_t k) {
  auto v = m.get(k);
  return v.is_some() ? *v : 0;
}
template <class M>
std::uint64_t lookup(const M& m, std::uint64_t k) {
  auto it = m.find(k);
  return it != m.end() ? it->second : 0;
}

bool take(Nusk& m, std::uint64_t k) { return m.remove(k).is_some(); }
template <class M>
bool take(M& m, std::uint64_t k) {
  return m.erase(k) != 0;
}

template <class M>
M* build() {
  auto* m = new M;
  for (std::uint64_t k : keys().present) put(*m, k);
  return m;
}

template <class M>
void insert(benchmark::State& state) {
  const auto& ks = keys().present;
  for (auto _ : state) {
    auto* m = new M;
    for (std::uint64_t k : ks) put(*m, k);
    benchmark::DoNotOptimize(m);
    state.PauseTiming();
    delete m;
    state.ResumeTiming();
  }
}

template <class M>
void lookup_hit(benchmark::State& state) {
  const M* m = build<M>();
  const auto& ks = keys().shuffled;
  for (auto _ : state) {
    std::uint64_t sum = 0;
    for (std::uint64_t k : ks) sum += lookup(*m, k);
    benchmark::DoNotOptimize(sum);
  }
  delete m;
}

template <class M>
void lookup_miss(benchmark::State& state) {
  const M* m = build<M>();
  const auto& ks = keys().absent;
  for (auto _ : state) {
    std::uint64_t sum = 0;
    for (std::uint64_t k : ks) sum += lookup(*m, k);
    benchmark::DoNotOptimize(sum);
  }
  delete m;
}

template <class M>
void remove(benchmark::State& state) {
  const auto& ks = keys().shuffled;
  for (auto _ : state) {
    state.PauseTiming();
    M* m = build<M>();
    state.ResumeTiming();
    std::size_t n = 0;
    for (std::uint64_t k : ks) n += take(*m, k);
    benchmark::DoNotOptimize(n);
    state.PauseTiming();
    delete m;
    state.ResumeTiming();
  }
}

template <class M>
void iterate(benchmark::State& state) {
  const M* m = build<M>();
  for (auto _ : state) {
    std::uint64_t sum = 0;
    for (const auto& [k, v] : *m) sum += v;
    benchmark::DoNotOptimize(sum);
  }
  delete m;
}

#define VORN_BENCH_MAPS(fn)                                                                   \
  BENCHMARK(fn<Nusk>)->Name(#fn "/nusk")->Unit(benchmark::kMillisecond)->UseRealTime();       \
  BENCHMARK(fn<Std>)->Name(#fn "/std_map")->Unit(benchmark::kMillisecond)->UseRealTime();     \
  BENCHMARK(fn<Absl>)->Name(#fn "/absl_btree")->Unit(benchmark::kMillisecond)->UseRealTime()

VORN_BENCH_MAPS(insert);
VORN_BENCH_MAPS(lookup_hit);
VORN_BENCH_MAPS(lookup_miss);
VORN_BENCH_MAPS(remove);
VORN_BENCH_MAPS(iterate);

}  // namespace

int main(int argc, char** argv) {
  // The maps run at memory speed on a shared machine, where a burst of load
  // can decide a ratio: repetitions of all benchmarks in random order spread
  // such bursts over every contender (a flag given on the command line
  // still wins).
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
