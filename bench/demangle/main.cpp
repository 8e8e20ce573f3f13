// Demangling: 10^5 C++ names through the filter path of nusk-demangle -C
// (text in, text out) beside the same filter built on abi::__cxa_demangle
// alone (the cost of the fallback: Vorn recognition first, then the C++
// runtime) and beside abi::__cxa_demangle called on each name without any
// text to scan; and
// 10^5 generated version-0 and legacy names displayed through the library
// alone (no peer: the ratio table gives the time for all names; divide by
// 10^5 for the time per name).
//
// Names are "<case>/<contender>"; tools/bench_ratios.py turns a run into the
// table of ratios.

#include <benchmark/benchmark.h>
#include <cxxabi.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "demangle/demangle.hpp"
#include "filter.hpp"
#include "vesh/fmt/format_args.hpp"

using namespace vesh::literals;

namespace {

constexpr std::size_t kCount = 100000;

const char* const kWords[] = {"alpha", "beta", "gamma", "delta", "vector", "map", "node", "tree", "parse", "emit"};

std::string length_prefixed(std::mt19937& rng) {
  std::string w = kWords[rng() % 10];
  w += std::to_string(rng() % 1000);
  return std::to_string(w.size()) + w;
}

// Itanium names: functions in nested namespaces with a few parameter types,
// some of them templates.
std::vector<std::string> cpp_names() {
  std::mt19937 rng(1);
  const char* params[] = {"v", "i", "d", "PKc", "RKi", "NSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE",
                          "St6vectorIiSaIiEE", "m", "RKSt6vectorIdSaIdEE"};
  std::vector<std::string> names;
  for (std::size_t i = 0; i < kCount; ++i) {
    std::string n = "_ZN";
    for (unsigned k = 0, depth = 1 + rng() % 3; k < depth; ++k) n += length_prefixed(rng);
    if (rng() % 3 == 0) n += "I" + std::string(rng() % 2 ? "i" : "d") + "E";
    n += "E";
    for (unsigned k = 0, count = 1 + rng() % 3; k < count; ++k) n += params[rng() % 9];
    names.push_back(n);
  }
  return names;
}

// Version-0 names: nested paths in a crate, generic arguments, a closure.
std::vector<std::string> v0_names() {
  std::mt19937 rng(2);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < kCount; ++i) {
    std::string n = "_RNvNtCs" + std::to_string(rng() % 10000) + "_4core";
    for (unsigned k = 0, depth = 1 + rng() % 3; k < depth; ++k) n = "_RNvNt" + n.substr(4) + length_prefixed(rng);
    n += length_prefixed(rng);
    if (rng() % 2) n = "_RINv" + n.substr(4) + "INtB2_3VecNtB4_6StringEhE";
    names.push_back(n);
  }
  return names;
}

std::vector<std::string> legacy_names() {
  std::mt19937 rng(3);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < kCount; ++i) {
    std::string n = "_ZN4core";
    for (unsigned k = 0, depth = 1 + rng() % 4; k < depth; ++k) n += length_prefixed(rng);
    if (rng() % 2) n += "37_$LT$impl$u20$core..fmt..Debug$GT$";
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(rng()) << 32 | rng());
    n += "17h" + std::string(hash) + "E";
    names.push_back(n);
  }
  return names;
}

std::string lines(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += n + "\n";
  return text;
}

void cpp_filter_nusk(benchmark::State& state) {
  std::string text = lines(cpp_names());
  std::string out;
  for (auto _ : state) {
    out.clear();
    nusk_demangle::Filter filter({.cpp = true});
    filter.feed(text, out, true);
    benchmark::DoNotOptimize(out.data());
  }
}

// What a filter over the C++ runtime alone does: the same scan for names,
// each copied to a terminated string for the runtime.
void cpp_filter_cxa_filter(benchmark::State& state) {
  std::string text = lines(cpp_names());
  std::string out, name;
  auto is_name_char = [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           c == '.';
  };
  for (auto _ : state) {
    out.clear();
    std::size_t i = 0, n = text.size();
    while (i < n) {
      std::size_t start = i;
      while (i < n && !is_name_char(static_cast<unsigned char>(text[i]))) ++i;
      out.append(text, start, i - start);
      start = i;
      while (i < n && is_name_char(static_cast<unsigned char>(text[i]))) ++i;
      if (start == i) continue;
      name.assign(text, start, i - start);
      int status = -1;
      char* d = name.compare(0, 2, "_Z") == 0 ? abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status) : nullptr;
      if (d != nullptr) {
        out.append(d);
        std::free(d);
      } else {
        out.append(name);
      }
    }
    benchmark::DoNotOptimize(out.data());
  }
}

void cpp_filter_cxa_demangle(benchmark::State& state) {
  std::vector<std::string> names = cpp_names();
  std::string out;
  for (auto _ : state) {
    out.clear();
    for (const std::string& n : names) {
      int status = 0;
      char* d = abi::__cxa_demangle(n.c_str(), nullptr, nullptr, &status);
      if (d != nullptr) {
        out.append(d);
        std::free(d);
      } else {
        out.append(n);
      }
      out += '\n';
    }
    benchmark::DoNotOptimize(out.data());
  }
}

struct StringSink {
  std::string* out;
  vesh::fmt::Result write_str(vesh::str s) {
    out->append(s.data(), s.len());
    return vesh::Ok();
  }
};

void display_all(benchmark::State& state, const std::vector<std::string>& names) {
  std::string out;
  for (auto _ : state) {
    out.clear();
    StringSink sink{&out};
    for (const std::string& n : names) {
      (void)vesh::fmt::write(sink, "{}"_f, demangle::demangle(vesh::str(n.data(), n.size())));
      out += '\n';
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["per_name"] = benchmark::Counter(static_cast<double>(names.size()),
                                                  benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void v0_nusk(benchmark::State& state) { display_all(state, v0_names()); }
void legacy_nusk(benchmark::State& state) { display_all(state, legacy_names()); }

}  // namespace

BENCHMARK(cpp_filter_nusk)->Name("cpp_names/nusk")->Unit(benchmark::kMillisecond);
BENCHMARK(cpp_filter_cxa_filter)->Name("cpp_names/cxa_demangle_filter")->Unit(benchmark::kMillisecond);
BENCHMARK(cpp_filter_cxa_demangle)->Name("cpp_names/cxa_demangle")->Unit(benchmark::kMillisecond);
BENCHMARK(v0_nusk)->Name("v0_names/nusk")->Unit(benchmark::kMillisecond);
BENCHMARK(legacy_nusk)->Name("legacy_names/nusk")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
