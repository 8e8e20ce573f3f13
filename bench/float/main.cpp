// Float text, one value at a time, this library beside its peers in the
// same run; exact formatting beside snprintf; parsing shortest text beside
// fast_float, std::from_chars and strtod; integer parsing beside
// std::from_chars.
//
// Inputs (4096 values each, cycled):
//  - "bits": finite doubles from uniformly random 64-bit patterns, so every
//    binary exponent is equally likely and most values are far from 1.
//    Display never uses an exponent, so "{}" prints up to 309 integer
//    digits or 323 leading fractional zeros of these. std::to_chars and
//    double-conversion's EcmaScript converter switch to scientific notation
//    for such values and print a fraction of the text: they are kept for
//    reference, and the like-for-like peers are to_chars_fixed
//    (std::chars_format::fixed, the same shortest digits in the same
//    notation) and dc_fixed (a converter that never leaves decimal
//    notation). "{:e}" is compared with the peers' scientific forms.
//  - "typical": doubles parsed from short decimal text, 1 to 8 significant
//    digits with 0 to n+3 of them after the point (0.000ddd to dddddddd),
//    kept where std::to_chars picks fixed notation on its own, so that
//    every peer prints the same text as "{}".
//  - "everyday": 10^x for x uniform in [-3, 6], for "{:.3}".
//
// Names are "<case>/<contender>"; tools/bench_ratios.py turns a run into the
// table of ratios.

#include <benchmark/benchmark.h>
#include <double-conversion/double-conversion.h>
#include <fast_float/fast_float.h>
#include <fmt/compile.h>
#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pilv/string.hpp"
#include "vesh/fmt/format_args.hpp"
#include "vesh/fmt/format_string.hpp"
#include "vesh/str.hpp"

using namespace vesh::literals;

namespace {

constexpr std::size_t kValues = 4096;

// Finite doubles from random bit patterns: every exponent equally likely.
const std::vector<double>& doubles() {
  static const std::vector<double> v = [] {
    std::mt19937_64 rng(42);
    std::vector<double> out;
    while (out.size() < kValues) {
      std::uint64_t bits = rng();
      double d;
      std::memcpy(&d, &bits, sizeof d);
      if (std::isfinite(d)) out.push_back(d);
    }
    return out;
  }();
  return v;
}

// Doubles of everyday size (1e-3 to 1e6), where "{:.3}" is short.
const std::vector<double>& everyday() {
  static const std::vector<double> v = [] {
    std::mt19937_64 rng(43);
    std::uniform_real_distribution<double> exponent(-3, 6);
    std::vector<double> out(kValues);
    for (double& d : out) d = std::pow(10.0, exponent(rng));
    return out;
  }();
  return v;
}

// Doubles read from short decimal text, where shortest formatting in
// either notation prints the text back (see the top of this file).
const std::vector<double>& typical() {
  static const std::vector<double> v = [] {
    std::mt19937_64 rng(45);
    std::vector<double> out;
    while (out.size() < kValues) {
      int n = 1 + static_cast<int>(rng() % 8);
      std::string digits = std::to_string(1 + rng() % 9);
      while (static_cast<int>(digits.size()) < n) digits += static_cast<char>('0' + rng() % 10);
      int after = static_cast<int>(rng() % static_cast<unsigned>(n + 4));
      std::string text = after < n ? digits.substr(0, n - after) + "." + digits.substr(n - after)
                                   : "0." + std::string(after - n, '0') + digits;
      double d = std::strtod(text.c_str(), nullptr);
      char plain[64], fixed[64];
      auto p = std::to_chars(plain, plain + sizeof plain, d);
      auto f = std::to_chars(fixed, fixed + sizeof fixed, d, std::chars_format::fixed);
      if (std::string_view(plain, p.ptr - plain) == std::string_view(fixed, f.ptr - fixed)) out.push_back(d);
    }
    return out;
  }();
  return v;
}

// The shortest text of each double.
const std::vector<std::string>& double_texts() {
  static const std::vector<std::string> v = [] {
    std::vector<std::string> out;
    for (double d : doubles()) {
      char buf[64];
      auto r = std::to_chars(buf, buf + sizeof buf, d);
      out.emplace_back(buf, r.ptr);
    }
    return out;
  }();
  return v;
}

const std::vector<std::string>& int_texts() {
  static const std::vector<std::string> v = [] {
    std::mt19937_64 rng(44);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < kValues; ++i) {
      // Lengths from 1 to 19 digits, signs mixed.
      std::int64_t x = static_cast<std::int64_t>(rng() >> (rng() % 64));
      if (rng() % 2) x = -x;
      out.push_back(std::to_string(x));
    }
    return out;
  }();
  return v;
}

template <class T, class F>
void each(benchmark::State& state, const std::vector<T>& input, F f) {
  std::size_t i = 0;
  for (auto _ : state) {
    f(input[i]);
    i = (i + 1) % input.size();
  }
}

// This library with one format string.
template <class Format>
void nusk_case(const std::string& name, const std::vector<double>& (*input)(), Format format) {
  benchmark::RegisterBenchmark((name + "/nusk").c_str(), [=](benchmark::State& state) {
    pilv::String s = pilv::String::with_capacity(1024);
    each(state, input(), [&](double v) {
      s.clear();
      (void)vesh::fmt::write(s, format, v);
      benchmark::DoNotOptimize(s);
    });
  });
}

// A peer that writes into a stack buffer of 1024 bytes.
template <class F>
void peer_case(const std::string& name, const std::vector<double>& (*input)(), F write) {
  benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
    char buf[1024];
    each(state, input(), [&](double v) {
      write(buf, v);
      benchmark::DoNotOptimize(buf);
    });
  });
}

template <class Compiled>
void fmt_case(const std::string& name, const std::vector<double>& (*input)(), Compiled format) {
  benchmark::RegisterBenchmark((name + "/fmt_compile").c_str(), [=](benchmark::State& state) {
    fmt::memory_buffer buf;
    buf.reserve(1024);
    each(state, input(), [&](double v) {
      buf.clear();
      fmt::format_to(std::back_inserter(buf), format, v);
      benchmark::DoNotOptimize(buf);
    });
  });
}

void to_chars_into(char* buf, double v) { benchmark::DoNotOptimize(std::to_chars(buf, buf + 1024, v)); }
void to_chars_fixed_into(char* buf, double v) {
  benchmark::DoNotOptimize(std::to_chars(buf, buf + 1024, v, std::chars_format::fixed));
}
void to_chars_scientific_into(char* buf, double v) {
  benchmark::DoNotOptimize(std::to_chars(buf, buf + 1024, v, std::chars_format::scientific));
}

const double_conversion::DoubleToStringConverter& ecma() {
  return double_conversion::DoubleToStringConverter::EcmaScriptConverter();
}
// Shortest digits in decimal notation at every exponent, as Display prints.
const double_conversion::DoubleToStringConverter& dc_fixed() {
  static const double_conversion::DoubleToStringConverter converter(
      double_conversion::DoubleToStringConverter::NO_FLAGS, "inf", "NaN", 'e', -400, 400, 0, 0);
  return converter;
}
void dc_shortest_into(const double_conversion::DoubleToStringConverter& converter, char* buf, double v) {
  double_conversion::StringBuilder builder(buf, 1024);
  converter.ToShortest(v, &builder);
  benchmark::DoNotOptimize(builder.Finalize());
}
void dc_exponential_into(char* buf, double v) {
  double_conversion::StringBuilder builder(buf, 1024);
  ecma().ToExponential(v, -1, &builder);
  benchmark::DoNotOptimize(builder.Finalize());
}

void format_cases() {
  using Input = const std::vector<double>& (*)();
  for (auto [name, input] : {std::pair<std::string, Input>{"f64 {} bits", doubles}, {"f64 {} typical", typical}}) {
    nusk_case(name, input, "{}"_f);
    peer_case(name + "/to_chars", input, to_chars_into);
    if (input == doubles) peer_case(name + "/to_chars_fixed", input, to_chars_fixed_into);
    fmt_case(name, input, FMT_COMPILE("{}"));
    peer_case(name + "/double_conversion", input, [](char* buf, double v) { dc_shortest_into(ecma(), buf, v); });
    if (input == doubles)
      peer_case(name + "/dc_fixed", input, [](char* buf, double v) { dc_shortest_into(dc_fixed(), buf, v); });
  }
  for (auto [name, input] : {std::pair<std::string, Input>{"f64 {:e} bits", doubles}, {"f64 {:e} typical", typical}}) {
    nusk_case(name, input, "{:e}"_f);
    peer_case(name + "/to_chars", input, to_chars_scientific_into);
    fmt_case(name, input, FMT_COMPILE("{:e}"));
    peer_case(name + "/double_conversion", input, dc_exponential_into);
  }
  nusk_case("f64 {:.17e} bits", doubles, "{:.17e}"_f);
  peer_case("f64 {:.17e} bits/snprintf", doubles,
            [](char* buf, double v) { benchmark::DoNotOptimize(std::snprintf(buf, 1024, "%.17e", v)); });
  nusk_case("f64 {:.3} everyday", everyday, "{:.3}"_f);
  peer_case("f64 {:.3} everyday/snprintf", everyday,
            [](char* buf, double v) { benchmark::DoNotOptimize(std::snprintf(buf, 1024, "%.3f", v)); });
}

void parse_cases() {
  benchmark::RegisterBenchmark("parse f64/nusk", [](benchmark::State& state) {
    each(state, double_texts(), [](const std::string& s) {
      auto r = vesh::parse<double>(vesh::str(s.data(), s.size()));
      benchmark::DoNotOptimize(r);
    });
  });
  benchmark::RegisterBenchmark("parse f64/fast_float", [](benchmark::State& state) {
    each(state, double_texts(), [](const std::string& s) {
      double d;
      auto r = fast_float::from_chars(s.data(), s.data() + s.size(), d);
      benchmark::DoNotOptimize(r);
      benchmark::DoNotOptimize(d);
    });
  });
  benchmark::RegisterBenchmark("parse f64/from_chars", [](benchmark::State& state) {
    each(state, double_texts(), [](const std::string& s) {
      double d;
      auto r = std::from_chars(s.data(), s.data() + s.size(), d);
      benchmark::DoNotOptimize(r);
      benchmark::DoNotOptimize(d);
    });
  });
  benchmark::RegisterBenchmark("parse f64/strtod", [](benchmark::State& state) {
    each(state, double_texts(), [](const std::string& s) {
      double d = std::strtod(s.c_str(), nullptr);
      benchmark::DoNotOptimize(d);
    });
  });
  benchmark::RegisterBenchmark("parse i64/nusk", [](benchmark::State& state) {
    each(state, int_texts(), [](const std::string& s) {
      auto r = vesh::parse<vesh::i64>(vesh::str(s.data(), s.size()));
      benchmark::DoNotOptimize(r);
    });
  });
  benchmark::RegisterBenchmark("parse i64/from_chars", [](benchmark::State& state) {
    each(state, int_texts(), [](const std::string& s) {
      std::int64_t x;
      auto r = std::from_chars(s.data(), s.data() + s.size(), x);
      benchmark::DoNotOptimize(r);
      benchmark::DoNotOptimize(x);
    });
  });
}

}  // namespace

int main(int argc, char** argv) {
  format_cases();
  parse_cases();
  // This library and its peers run one after the other; on a shared
  // machine a burst of load on one of them would decide a ratio.
  // Repetitions of all benchmarks in random order spread such bursts over
  // every contender (a flag given on the command line still wins).
  std::vector<char*> args(argv, argv + argc);
  char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave);
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
