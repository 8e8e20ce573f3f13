// Formatting one value into a reserved buffer: this library beside {fmt}
// (string parsed at run time, and compiled with FMT_COMPILE), snprintf, and
// std::to_chars (digits alone, the floor).
//
// Names are "<type>/<spec>/<contender>"; tools/bench_ratios.py turns a run
// into the table of ratios.

#include <benchmark/benchmark.h>
#include <fmt/compile.h>
#include <fmt/format.h>

#include <charconv>
#include <cstdio>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "pilv/fmt/format.hpp"
#include "pilv/string.hpp"
#include "vesh/fmt/format_string.hpp"

using namespace vesh::literals;

namespace {

// Times how fast single values are turned into text, one value per iteration. Registration in main
// hands each type and spec to register_case, which builds a closure per contender; the closures
// run later, when the benchmark library calls them. The contenders read the same cached inputs
// through references, so those inputs must outlive registration. Buffers are set up before the
// timed loop, which leaves formatting plus a small, equal indexing cost on the clock.
constexpr std::size_t kValues = 1024;

template <class T>
std::vector<T> random_values() {
  // A fixed seed gives each run the same inputs, so two runs can be compared.
  std::mt19937_64 rng(42);
  std::vector<T> values(kValues);
  for (auto& v : values) {
    // The generator yields 64 bits per draw, so a 16-byte type needs two draws to fill its upper
    // half. Narrower types keep the low bits of one draw, which makes about half of the signed
    // values negative.
    if constexpr (sizeof(T) == 16)
      v = static_cast<T>((static_cast<vesh::u128>(rng()) << 64) | rng());
    else
      v = static_cast<T>(rng());
  }
  return values;
}

std::vector<std::string> random_strings() {
  std::mt19937_64 rng(7);
  std::vector<std::string> values(kValues);
  for (auto& s : values) {
    // Lengths run from 3 to 8, so a width of 12 adds at least 4 spaces to each string.
    s.resize(3 + rng() % 6);
    for (char& c : s) c = static_cast<char>('a' + rng() % 26);
  }
  return values;
}

template <class T>
const std::vector<T>& values() {
  // Built on first use, once per T, and kept until exit. The registered closures hold references
  // to this vector, so returning a fresh one by value would leave them dangling.
  static const std::vector<T> v = random_values<T>();
  return v;
}
const std::vector<std::string>& strings() {
  static const std::vector<std::string> v = random_strings();
  return v;
}

// Runs `format(value, buffer)` over the value set, clearing the buffer each time.
template <class T, class Buffer, class Clear, class Format>
void run(benchmark::State& state, const std::vector<T>& input, Buffer& buffer, Clear clear, Format format) {
  std::size_t i = 0;
  for (auto _ : state) {
    // The formatters append. Without this the text would pile up and the loop would soon be timing
    // buffer growth.
    clear(buffer);
    format(input[i], buffer);
    benchmark::DoNotOptimize(buffer);
    // Wraps from 1023 back to 0. The input must not be empty, or this divides by zero.
    i = (i + 1) % input.size();
  }
}

// What snprintf is handed for a value.
template <class T>
auto printf_arg(const T& v) {
  // A class object can't go through C varargs as text, so a string passes its character pointer.
  // It points into the caller's element, which v refers to, and stays valid for the snprintf call.
  if constexpr (std::is_same_v<T, std::string>)
    return v.c_str();
  else
    return v;
}

// The closures copy the spec pointers but not the text behind them, so pass string literals. The
// input is captured by reference and must live until the benchmarks have run.
template <class T, class Ours, class Compiled>
void register_case(const char* name, const std::vector<T>& input, const char* runtime_spec, const char* printf_spec,
                   Ours ours, Compiled compiled, bool digits_floor) {
  std::string base = name;
  benchmark::RegisterBenchmark((base + "/nusk").c_str(), [=, &input](benchmark::State& state) {
    // Reserved off the clock. The longest output, a signed 128-bit decimal, needs 40 characters,
    // so 128 leaves ample room.
    pilv::String s = pilv::String::with_capacity(128);
    run(state, input, s, [](pilv::String& b) { b.clear(); }, ours);
  });
  benchmark::RegisterBenchmark((base + "/fmt_runtime").c_str(), [=, &input](benchmark::State& state) {
    fmt::memory_buffer buf;
    buf.reserve(128);
    run(state, input, buf, [](fmt::memory_buffer& b) { b.clear(); }, [&](T v, fmt::memory_buffer& b) {
      // Going through vformat_to makes fmt parse the spec on each call. The arguments refer to v,
      // a named parameter that lives until the call returns.
      fmt::vformat_to(std::back_inserter(b), fmt::string_view(runtime_spec), fmt::make_format_args(v));
    });
  });
  benchmark::RegisterBenchmark((base + "/fmt_compile").c_str(), [=, &input](benchmark::State& state) {
    fmt::memory_buffer buf;
    buf.reserve(128);
    run(state, input, buf, [](fmt::memory_buffer& b) { b.clear(); }, compiled);
  });
  // A null spec means printf has no equivalent, as for 128-bit integers, which have no standard
  // length modifier.
  if (printf_spec != nullptr) {
    benchmark::RegisterBenchmark((base + "/snprintf").c_str(), [=, &input](benchmark::State& state) {
      char buf[128];
      std::size_t i = 0;
      for (auto _ : state) {
        // snprintf writes from the start of the buffer each time, so no clearing step is needed.
        int n = std::snprintf(buf, sizeof buf, printf_spec, printf_arg(input[i]));
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(buf);
        i = (i + 1) % input.size();
      }
    });
  }
  // Decided at compile time because std::to_chars has no overload for strings; digits_floor then
  // picks the plain "{}" case at run time.
  if constexpr (std::is_integral_v<T>) {
    if (digits_floor) benchmark::RegisterBenchmark((base + "/to_chars").c_str(), [&input](benchmark::State& state) {
      char buf[128];
      std::size_t i = 0;
      for (auto _ : state) {
        auto r = std::to_chars(buf, buf + sizeof buf, input[i]);
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(buf);
        i = (i + 1) % input.size();
      }
    });
  }
}

// A macro because "..."_f and FMT_COMPILE need the literal itself, which a function parameter
// can't supply. The printf specs come in the order plain, hex, padded, zero-filled, while the
// cases register padded before hex. For example, 42 under {:08} gives 00000042.
#define VORN_BENCH_INT(T, tname, pfmt, pfmt_x, pfmt_pad, pfmt_zero, floor)                                        \
  register_case<T>(tname "/{}", values<T>(), "{}", pfmt,                                                                       \
                   [](T v, pilv::String& s) { (void)vesh::fmt::write(s, "{}"_f, v); },                            \
                   [](T v, fmt::memory_buffer& b) { fmt::format_to(std::back_inserter(b), FMT_COMPILE("{}"), v); }, \
                   floor);                                                                                         \
  register_case<T>(tname "/{:>12}", values<T>(), "{:>12}", pfmt_pad,                                                           \
                   [](T v, pilv::String& s) { (void)vesh::fmt::write(s, "{:>12}"_f, v); },                        \
                   [](T v, fmt::memory_buffer& b) {                                                                \
                     fmt::format_to(std::back_inserter(b), FMT_COMPILE("{:>12}"), v);                              \
                   },                                                                                              \
                   false);                                                                                         \
  register_case<T>(tname "/{:#x}", values<T>(), "{:#x}", pfmt_x,                                                               \
                   [](T v, pilv::String& s) { (void)vesh::fmt::write(s, "{:#x}"_f, v); },                         \
                   [](T v, fmt::memory_buffer& b) {                                                                \
                     fmt::format_to(std::back_inserter(b), FMT_COMPILE("{:#x}"), v);                               \
                   },                                                                                              \
                   false);                                                                                         \
  register_case<T>(tname "/{:08}", values<T>(), "{:08}", pfmt_zero,                                                            \
                   [](T v, pilv::String& s) { (void)vesh::fmt::write(s, "{:08}"_f, v); },                         \
                   [](T v, fmt::memory_buffer& b) {                                                                \
                     fmt::format_to(std::back_inserter(b), FMT_COMPILE("{:08}"), v);                               \
                   },                                                                                              \
                   false);

// Strings skip the macro, since hex and zero-fill are integer specs. The library gets a pointer
// and length, whereas snprintf has to find the terminator.
void register_strings() {
  register_case(
      "str/{}", strings(), "{}", "%s",
      [](const std::string& v, pilv::String& s) { (void)vesh::fmt::write(s, "{}"_f, vesh::str(v.data(), v.size())); },
      [](const std::string& v, fmt::memory_buffer& b) { fmt::format_to(std::back_inserter(b), FMT_COMPILE("{}"), v); },
      false);
  register_case(
      "str/{:>12}", strings(), "{:>12}", "%12s",
      [](const std::string& v, pilv::String& s) {
        (void)vesh::fmt::write(s, "{:>12}"_f, vesh::str(v.data(), v.size()));
      },
      [](const std::string& v, fmt::memory_buffer& b) {
        fmt::format_to(std::back_inserter(b), FMT_COMPILE("{:>12}"), v);
      },
      false);
}

}  // namespace

int main(int argc, char** argv) {
  VORN_BENCH_INT(vesh::i32, "i32", "%d", "%#x", "%12d", "%08d", true)
  VORN_BENCH_INT(vesh::u64, "u64", "%lu", "%#lx", "%12lu", "%08lu", true)
  VORN_BENCH_INT(vesh::i128, "i128", nullptr, nullptr, nullptr, nullptr, false)
  register_strings();
  // Reads the benchmark flags, such as the name filter, and must come before the run. The cases
  // are registered by then, so the filter can match them.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
