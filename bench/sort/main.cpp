// Sorting beside the C++ library's and Boost's: 10^6 random u64, 10^6
// nearly sorted u64 (ascending, then 1000 random pairs of positions
// swapped) and 10^5 random short strings (1 to 15 letters), each sorted
// unstably (sort_unstable beside std::sort and boost::sort::pdqsort) and
// stably (sort beside std::stable_sort, and beside std::sort for nearly
// sorted input). The strings are sorted twice: as std::string, which every
// sort moves through its move operations, and as the library's own String,
// whose bytes the library's sorts move (the peers use its move operations).
// Every iteration sorts a fresh copy; the copy is not timed.
//
// Names are "<case>/<contender>"; tools/bench_ratios.py turns a run into the
// table of ratios.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <boost/sort/pdqsort/pdqsort.hpp>
#include <random>
#include <string>
#include <vector>

#include "pilv/slice/sort.hpp"
#include "pilv/string.hpp"

namespace {

std::vector<vesh::u64> random_u64() {
  std::mt19937_64 rng(42);
  std::vector<vesh::u64> v(1000000);
  for (auto& x : v) x = rng();
  return v;
}

std::vector<vesh::u64> nearly_sorted_u64() {
  std::mt19937_64 rng(43);
  std::vector<vesh::u64> v(1000000);
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = i * 16;
  for (std::size_t k = 0; k < 1000; ++k) std::swap(v[rng() % v.size()], v[rng() % v.size()]);
  return v;
}

std::vector<std::string> short_strings() {
  std::mt19937_64 rng(44);
  std::vector<std::string> v(100000);
  for (auto& s : v) {
    std::size_t len = 1 + rng() % 15;
    for (std::size_t i = 0; i < len; ++i) s += static_cast<char>('a' + rng() % 26);
  }
  return v;
}

std::vector<pilv::String> library_strings(const std::vector<std::string>& from) {
  std::vector<pilv::String> v;
  v.reserve(from.size());
  for (const std::string& s : from) v.push_back(pilv::String(vesh::str(s.data(), s.size())));
  return v;
}

template <class T, class Sort>
void run(benchmark::State& state, const std::vector<T>& input, Sort sort) {
  std::vector<T> v;
  for (auto _ : state) {
    state.PauseTiming();
    v = input;
    state.ResumeTiming();
    sort(v);
    benchmark::DoNotOptimize(v.data());
    benchmark::ClobberMemory();
  }
}

template <class T>
void register_case(const char* name, const std::vector<T>* input) {
  std::string unstable = std::string("unstable_") + name;
  std::string stable = std::string("stable_") + name;
  auto add = [&](const std::string& n, auto sort) {
    benchmark::RegisterBenchmark(n.c_str(), [input, sort](benchmark::State& s) { run(s, *input, sort); })
        ->Unit(benchmark::kMillisecond);
  };
  add(unstable + "/nusk", [](std::vector<T>& v) { pilv::slice::sort_unstable(v); });
  add(unstable + "/std_sort", [](std::vector<T>& v) { std::sort(v.begin(), v.end()); });
  add(unstable + "/boost_pdqsort", [](std::vector<T>& v) { boost::sort::pdqsort(v.begin(), v.end()); });
  add(stable + "/nusk", [](std::vector<T>& v) { pilv::slice::sort(v); });
  add(stable + "/std_stable_sort", [](std::vector<T>& v) { std::stable_sort(v.begin(), v.end()); });
  add(stable + "/std_sort", [](std::vector<T>& v) { std::sort(v.begin(), v.end()); });
}

}  // namespace

int main(int argc, char** argv) {
  static const std::vector<vesh::u64> random = random_u64();
  static const std::vector<vesh::u64> nearly = nearly_sorted_u64();
  static const std::vector<std::string> strings = short_strings();
  static const std::vector<pilv::String> nusk_strings = library_strings(strings);
  register_case("random_u64", &random);
  register_case("nearly_sorted_u64", &nearly);
  register_case("strings", &strings);
  register_case("nusk_strings", &nusk_strings);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
