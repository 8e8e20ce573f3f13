// Growable buffers beside the C++ library's: pushing 10^6 u64 one at a time
// into a Vec and a std::vector, appending 10^6 short strings to a String and
// a std::string (both from empty, so growth is part of the cost), and reading
// the monotonic clock with Instant::now() beside steady_clock::now().
//
// Names are "<case>/<contender>"; tools/bench_ratios.py turns a run into the
// table of ratios.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "nusk/time/instant.hpp"
#include "pilv/string.hpp"
#include "pilv/vec.hpp"

namespace {

constexpr std::size_t kCount = 1000000;

// Words of 1 to 12 bytes, walked in turn.
const char* const kWords[] = {"a",     "to",     "the",     "four",     "fives",     "sixsix",
                              "seven7", "eight888", "nine99999", "ten1010101", "eleven11111", "twelve121212"};
constexpr std::size_t kWordCount = sizeof kWords / sizeof kWords[0];

struct Word {
  const char* ptr;
  std::size_t len;
};
std::vector<Word> words() {
  std::vector<Word> out;
  for (const char* w : kWords) out.push_back({w, std::char_traits<char>::length(w)});
  return out;
}

void push_u64_nusk(benchmark::State& state) {
  for (auto _ : state) {
    pilv::Vec<vesh::u64> v;
    for (vesh::u64 i = 0; i < kCount; ++i) v.push(i);
    benchmark::DoNotOptimize(v.as_ptr());
    benchmark::ClobberMemory();
  }
}

void push_u64_std(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<vesh::u64> v;
    for (vesh::u64 i = 0; i < kCount; ++i) v.push_back(i);
    benchmark::DoNotOptimize(v.data());
    benchmark::ClobberMemory();
  }
}

void append_str_nusk(benchmark::State& state) {
  std::vector<Word> ws = words();
  for (auto _ : state) {
    pilv::String s;
    for (std::size_t i = 0, w = 0; i < kCount; ++i) {
      s.push_str(vesh::str(ws[w].ptr, ws[w].len));
      w = w + 1 == kWordCount ? 0 : w + 1;
    }
    benchmark::DoNotOptimize(s.as_str().data());
    benchmark::ClobberMemory();
  }
}

void append_str_std(benchmark::State& state) {
  std::vector<Word> ws = words();
  for (auto _ : state) {
    std::string s;
    for (std::size_t i = 0, w = 0; i < kCount; ++i) {
      s.append(ws[w].ptr, ws[w].len);
      w = w + 1 == kWordCount ? 0 : w + 1;
    }
    benchmark::DoNotOptimize(s.data());
    benchmark::ClobberMemory();
  }
}

void now_nusk(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(nusk::time::Instant::now());
}

void now_std(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(std::chrono::steady_clock::now());
}

}  // namespace

BENCHMARK(push_u64_nusk)->Name("push_u64/nusk")->Unit(benchmark::kMicrosecond);
BENCHMARK(push_u64_std)->Name("push_u64/std")->Unit(benchmark::kMicrosecond);
BENCHMARK(append_str_nusk)->Name("append_str/nusk")->Unit(benchmark::kMicrosecond);
BENCHMARK(append_str_std)->Name("append_str/std")->Unit(benchmark::kMicrosecond);
BENCHMARK(now_nusk)->Name("now/nusk");
BENCHMARK(now_std)->Name("now/std");

BENCHMARK_MAIN();
