// Float text, one value at a time: shortest formatting ("{}") beside
// std::to_chars, {fmt} (FMT_COMPILE) and double-conversion's ToShortest;
// exact formatting ("{:.17e}", "{:.3}") beside snprintf; parsing shortest
// text beside fast_float, std::from_chars and strtod; integer parsing beside
// std::from_chars.
//
// Names are "<case>/<contender>"; tools/bench_ratios.py turns a run into the
// table of ratios.

#include <benchmark/benchmark.h>
#include <double-conversion/double-conversion.h>
#include <fast_float/fast_float.h>
#include <fmt/compile.h>
#include <fmt/format.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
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

void format_cases() {
  benchmark::RegisterBenchmark("f64 {}/nusk", [](benchmark::State& state) {
    pilv::String s = pilv::String::with_capacity(64);
    each(state, doubles(), [&](double v) {
      s.clear();
      (void)vesh::fmt::write(s, "{}"_f, v);
      benchmark::DoNotOptimize(s);
    });
  });
  benchmark::RegisterBenchmark("f64 {}/to_chars", [](benchmark::State& state) {
    char buf[64];
    each(state, doubles(), [&](double v) {
      auto r = std::to_chars(buf, buf + sizeof buf, v);
      benchmark::DoNotOptimize(r);
      benchmark::DoNotOptimize(buf);
    });
  });
  benchmark::RegisterBenchmark("f64 {}/fmt_compile", [](benchmark::State& state) {
    fmt::memory_buffer buf;
    buf.reserve(64);
    each(state, doubles(), [&](double v) {
      buf.clear();
      fmt::format_to(std::back_inserter(buf), FMT_COMPILE("{}"), v);
      benchmark::DoNotOptimize(buf);
    });
  });
  benchmark::RegisterBenchmark("f64 {}/double_conversion", [](benchmark::State& state) {
    const auto& converter = double_conversion::DoubleToStringConverter::EcmaScriptConverter();
    char buf[64];
    each(state, doubles(), [&](double v) {
      double_conversion::StringBuilder builder(buf, sizeof buf);
      converter.ToShortest(v, &builder);
      benchmark::DoNotOptimize(builder.Finalize());
    });
  });

  benchmark::RegisterBenchmark("f64 {:e}/nusk", [](benchmark::State& state) {
    pilv::String s = pilv::String::with_capacity(64);
    each(state, doubles(), [&](double v) {
      s.clear();
      (void)vesh::fmt::write(s, "{:e}"_f, v);
      benchmark::DoNotOptimize(s);
    });
  });
  benchmark::RegisterBenchmark("f64 {:e}/to_chars", [](benchmark::State& state) {
    char buf[64];
    each(state, doubles(), [&](double v) {
      auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
      benchmark::DoNotOptimize(r);
      benchmark::DoNotOptimize(buf);
    });
  });
  benchmark::RegisterBenchmark("f64 {:e}/fmt_compile", [](benchmark::State& state) {
    fmt::memory_buffer buf;
    buf.reserve(64);
    each(state, doubles(), [&](double v) {
      buf.clear();
      fmt::format_to(std::back_inserter(buf), FMT_COMPILE("{:e}"), v);
      benchmark::DoNotOptimize(buf);
    });
  });
  benchmark::RegisterBenchmark("f64 {:e}/double_conversion", [](benchmark::State& state) {
    const auto& converter = double_conversion::DoubleToStringConverter::EcmaScriptConverter();
    char buf[64];
    each(state, doubles(), [&](double v) {
      double_conversion::StringBuilder builder(buf, sizeof buf);
      converter.ToExponential(v, -1, &builder);
      benchmark::DoNotOptimize(builder.Finalize());
    });
  });

  benchmark::RegisterBenchmark("f64 {:.17e}/nusk", [](benchmark::State& state) {
    pilv::String s = pilv::String::with_capacity(64);
    each(state, doubles(), [&](double v) {
      s.clear();
      (void)vesh::fmt::write(s, "{:.17e}"_f, v);
      benchmark::DoNotOptimize(s);
    });
  });
  benchmark::RegisterBenchmark("f64 {:.17e}/snprintf", [](benchmark::State& state) {
    char buf[64];
    each(state, doubles(), [&](double v) {
      int n = std::snprintf(buf, sizeof buf, "%.17e", v);
      benchmark::DoNotOptimize(n);
      benchmark::DoNotOptimize(buf);
    });
  });
  benchmark::RegisterBenchmark("f64 {:.3}/nusk", [](benchmark::State& state) {
    pilv::String s = pilv::String::with_capacity(64);
    each(state, everyday(), [&](double v) {
      s.clear();
      (void)vesh::fmt::write(s, "{:.3}"_f, v);
      benchmark::DoNotOptimize(s);
    });
  });
  benchmark::RegisterBenchmark("f64 {:.3}/snprintf", [](benchmark::State& state) {
    char buf[64];
    each(state, everyday(), [&](double v) {
      int n = std::snprintf(buf, sizeof buf, "%.3f", v);
      benchmark::DoNotOptimize(n);
      benchmark::DoNotOptimize(buf);
    });
  });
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
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
