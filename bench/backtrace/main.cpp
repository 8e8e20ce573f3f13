// Backtraces: capturing a 32-frame stack with the library's walker, glibc
// backtrace() and libbacktrace's backtrace_simple; and symbolizing 10^4
// code addresses of a large object with debug information (function,
// file, line and inlined calls), warm (the context built) and cold (the
// object opened and parsed first), in process beside libbacktrace
// backtrace_pcinfo, and as processes: nusk-addr2line beside binutils
// addr2line and llvm-symbolizer, all given the addresses on standard input.
//
// Names are "<case>/<contender>"; tools/bench_ratios.py turns a run into the
// table of ratios.

#include <benchmark/benchmark.h>
#include <execinfo.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "nusk/backtrace_vn/backtrace.hpp"
#include "nusk/backtrace_vn/symbolize/mapping.hpp"

#ifdef HAVE_LIBBACKTRACE
#include <backtrace.h>
#endif

namespace {

using nusk::backtrace_vn::symbolize::DebugFrame;
using nusk::backtrace_vn::symbolize::Mapping;

constexpr int kFrames = 32;
constexpr std::size_t kAddresses = 10000;

// Calls `f` with `depth` more frames on the stack.
template <class F>
[[gnu::noinline]] void recurse(int depth, F& f) {
  if (depth <= 0) {
    f();
  } else {
    recurse(depth - 1, f);
  }
  benchmark::ClobberMemory();
}

// How many frames deeper the benchmark's own frame must go for the stack
// to hold kFrames in all.
int depth_for_frames() {
  void* buf[256];
  return kFrames - backtrace(buf, 256);
}

void capture_nusk(benchmark::State& state) {
  auto body = [&] {
    void* ips[64];
    for (auto _ : state) {
      int n = 0;
      nusk::backtrace_vn::trace_unsynchronized([&](const nusk::backtrace_vn::Frame& frame) {
        ips[n++] = frame.ip();
        return n < 64;
      });
      benchmark::DoNotOptimize(ips);
      benchmark::DoNotOptimize(n);
    }
  };
  recurse(depth_for_frames(), body);
}

void capture_glibc(benchmark::State& state) {
  auto body = [&] {
    void* ips[64];
    for (auto _ : state) {
      int n = backtrace(ips, 64);
      benchmark::DoNotOptimize(ips);
      benchmark::DoNotOptimize(n);
    }
  };
  recurse(depth_for_frames(), body);
}

// Code addresses spread over the object's functions, from its symbol table.
const std::vector<unsigned long long>& addresses() {
  static std::vector<unsigned long long> list = [] {
    struct Function {
      unsigned long long address, size;
    };
    std::vector<Function> functions;
    FILE* p = ::popen("readelf -sW " BENCH_OBJECT, "r");
    char line[4096];
    while (p != nullptr && std::fgets(line, sizeof line, p) != nullptr) {
      std::istringstream f(line);
      std::string num, value, size, type, bind, vis, ndx;
      if (!(f >> num >> value >> size >> type >> bind >> vis >> ndx) || type != "FUNC" || ndx == "UND") continue;
      const unsigned long long s = size.rfind("0x", 0) == 0 ? std::stoull(size, nullptr, 16) : std::stoull(size);
      if (s > 0) functions.push_back({std::stoull(value, nullptr, 16), s});
    }
    if (p != nullptr) ::pclose(p);
    std::vector<unsigned long long> out;
    std::mt19937_64 rng(42);
    for (std::size_t i = 0; i < kAddresses && !functions.empty(); ++i) {
      const Function& fn = functions[rng() % functions.size()];
      out.push_back(fn.address + rng() % fn.size);
    }
    return out;
  }();
  return list;
}

std::size_t resolve_all(Mapping& m) {
  std::size_t seen = 0;
  for (unsigned long long a : addresses())
    m.find_frames(a, [&](const DebugFrame& f) { seen += f.line + (f.function.is_some() ? 1 : 0); });
  return seen;
}

void symbolize_warm_nusk(benchmark::State& state) {
  auto m = Mapping::open(BENCH_OBJECT);
  if (m.is_none()) {
    state.SkipWithError("cannot open the object");
    return;
  }
  resolve_all(*m);
  for (auto _ : state) benchmark::DoNotOptimize(resolve_all(*m));
}

void symbolize_cold_nusk(benchmark::State& state) {
  for (auto _ : state) {
    auto m = Mapping::open(BENCH_OBJECT);
    benchmark::DoNotOptimize(resolve_all(*m));
  }
}

#ifdef HAVE_LIBBACKTRACE
void ignore_error(void*, const char*, int) {}

int count_pcinfo(void* data, uintptr_t, const char* file, int line, const char* function) {
  *static_cast<std::size_t*>(data) += static_cast<std::size_t>(line) + (function != nullptr ? 1 : 0) + (file != nullptr);
  return 0;
}

// libbacktrace takes the object it is given for the running program, and
// adds the program's load address to the object's addresses.
uintptr_t program_bias() {
  static uintptr_t bias = [] {
    uintptr_t b = 0;
    dl_iterate_phdr(
        [](struct dl_phdr_info* info, size_t, void* data) {
          *static_cast<uintptr_t*>(data) = info->dlpi_addr;
          return 1;
        },
        &b);
    return b;
  }();
  return bias;
}

std::size_t resolve_all(backtrace_state* s) {
  std::size_t seen = 0;
  const uintptr_t bias = program_bias();
  for (unsigned long long a : addresses()) backtrace_pcinfo(s, bias + a, count_pcinfo, ignore_error, &seen);
  return seen;
}

void capture_libbacktrace(benchmark::State& state) {
  static backtrace_state* s = backtrace_create_state(nullptr, 0, ignore_error, nullptr);
  auto body = [&] {
    struct Ips {
      uintptr_t ips[64];
      int n;
    } ips{};
    for (auto _ : state) {
      ips.n = 0;
      backtrace_simple(
          s, 0,
          [](void* data, uintptr_t pc) {
            Ips& i = *static_cast<Ips*>(data);
            i.ips[i.n++] = pc;
            return i.n < 64 ? 0 : 1;
          },
          ignore_error, &ips);
      benchmark::DoNotOptimize(ips);
    }
  };
  recurse(depth_for_frames(), body);
}

void symbolize_warm_libbacktrace(benchmark::State& state) {
  backtrace_state* s = backtrace_create_state(BENCH_OBJECT, 0, ignore_error, nullptr);
  resolve_all(s);
  for (auto _ : state) benchmark::DoNotOptimize(resolve_all(s));
}

// A state cannot be freed: each iteration leaks one, so cold runs are few.
void symbolize_cold_libbacktrace(benchmark::State& state) {
  for (auto _ : state) {
    backtrace_state* s = backtrace_create_state(BENCH_OBJECT, 0, ignore_error, nullptr);
    benchmark::DoNotOptimize(resolve_all(s));
  }
}
#endif

// A tool run over all addresses, its output discarded.
void tool(benchmark::State& state, const std::string& command) {
  static const std::string input = [] {
    std::string path = "/tmp/nusk-bench-backtrace-addresses.txt";
    FILE* f = std::fopen(path.c_str(), "w");
    for (unsigned long long a : addresses()) std::fprintf(f, "%llx\n", a);
    std::fclose(f);
    return path;
  }();
  const std::string run = command + " < " + input + " > /dev/null";
  for (auto _ : state)
    if (std::system(run.c_str()) != 0) state.SkipWithError(("failed: " + run).c_str());
}

void tool_nusk(benchmark::State& state) { tool(state, std::string(NUSK_ADDR2LINE) + " -f -i -e " BENCH_OBJECT); }
void tool_addr2line(benchmark::State& state) { tool(state, "addr2line -f -i -e " BENCH_OBJECT); }
void tool_llvm_symbolizer(benchmark::State& state) {
  tool(state, "llvm-symbolizer --output-style=GNU -f -i -e " BENCH_OBJECT);
}

}  // namespace

BENCHMARK(capture_nusk)->Name("capture_32_frames/nusk");
BENCHMARK(capture_glibc)->Name("capture_32_frames/glibc");
#ifdef HAVE_LIBBACKTRACE
BENCHMARK(capture_libbacktrace)->Name("capture_32_frames/libbacktrace");
#endif
BENCHMARK(symbolize_warm_nusk)->Name("symbolize_10k_warm/nusk")->Unit(benchmark::kMillisecond);
#ifdef HAVE_LIBBACKTRACE
BENCHMARK(symbolize_warm_libbacktrace)->Name("symbolize_10k_warm/libbacktrace")->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(symbolize_cold_nusk)->Name("symbolize_10k_cold/nusk")->Unit(benchmark::kMillisecond)->Iterations(2);
#ifdef HAVE_LIBBACKTRACE
BENCHMARK(symbolize_cold_libbacktrace)->Name("symbolize_10k_cold/libbacktrace")->Unit(benchmark::kMillisecond)->Iterations(2);
#endif
BENCHMARK(tool_addr2line)->Name("symbolize_10k_cold/addr2line")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(tool_llvm_symbolizer)->Name("symbolize_10k_cold/llvm-symbolizer")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(tool_nusk)->Name("addr2line_process_10k/nusk")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(tool_addr2line)->Name("addr2line_process_10k/addr2line")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

BENCHMARK_MAIN();
