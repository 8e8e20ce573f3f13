// Hashing and hash maps beside their peers.
//
//   siphash13_<n>/<contender>   SipHash-1-3 of n bytes (8, 64, 4096): the
//                               library's streaming hasher beside a plain
//                               one-shot reference; the counter
//                               cycles_per_byte reads the time-stamp counter
//   <op>_<keys>/<contender>     10^6 operations on a map of 10^6 keys, u64
//                               or short strings (7 to 14 bytes, borrowed:
//                               vesh::str and std::string_view, so that
//                               the maps are measured and not how each
//                               string type stores its bytes): insert
//                               (into an empty map, growth included), hit
//                               and miss (lookups in random order) and erase
//                               (every key of a full map)
//   feature_test/<contender>    is_x86_feature_detected("avx2") after the
//                               first question, beside __builtin_cpu_supports
//
// Map contenders: nusk (pilv HashMap), std (std::unordered_map) and absl
// (absl::flat_hash_map) all hash with the same keyed SipHash-1-3, as the
// library's maps do by default; absl_own_hash is Abseil with its own hash,
// for reference.

#include <benchmark/benchmark.h>

#include <absl/container/flat_hash_map.h>
#include <absl/hash/hash.h>
#include <x86intrin.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "nusk/arch/is_x86_feature_detected.hpp"
#include "pilv/collections/hash_map.hpp"
#include "reference_siphash.hpp"
#include "vesh/hash/hash.hpp"
#include "vesh/hash/sip.hpp"

namespace {

using vesh::u64;
using vesh::u8;

constexpr std::size_t kKeys = 1000000;
constexpr u64 K0 = 0x0123456789abcdefull;
constexpr u64 K1 = 0xfedcba9876543210ull;

// ---- SipHash of n bytes

template <std::size_t N>
void siphash_nusk(benchmark::State& state) {
  std::vector<u8> data(N, 0x5a);
  u64 start = __rdtsc();
  for (auto _ : state) {
    benchmark::DoNotOptimize(data.data());
    vesh::hash::sip::SipHasher13 h = vesh::hash::sip::SipHasher13::new_with_keys(K0, K1);
    h.write(vesh::Slice<const u8>(data.data(), data.size()));
    benchmark::DoNotOptimize(h.finish());
  }
  double cycles = static_cast<double>(__rdtsc() - start);
  state.counters["cycles_per_byte"] = cycles / (static_cast<double>(state.iterations()) * data.size());
  state.SetBytesProcessed(state.iterations() * N);
}

template <std::size_t N>
void siphash_reference(benchmark::State& state) {
  std::vector<u8> data(N, 0x5a);
  u64 start = __rdtsc();
  for (auto _ : state) {
    benchmark::DoNotOptimize(data.data());
    benchmark::DoNotOptimize(reference::siphash<1, 3>(data.data(), data.size(), K0, K1));
  }
  double cycles = static_cast<double>(__rdtsc() - start);
  state.counters["cycles_per_byte"] = cycles / (static_cast<double>(state.iterations()) * data.size());
  state.SetBytesProcessed(state.iterations() * N);
}

// ---- The shared hash: SipHash-1-3 with fixed keys, through Hash<T>

struct SipState {
  vesh::hash::sip::SipHasher13 build_hasher() const noexcept {
    return vesh::hash::sip::SipHasher13::new_with_keys(K0, K1);
  }
};

// The same function for the standard containers: a std::string hashes as
// the library's text does.
struct SipFunctor {
  std::size_t operator()(u64 key) const noexcept { return vesh::hash::hash_one(SipState{}, key); }
  std::size_t operator()(std::string_view key) const noexcept {
    return vesh::hash::hash_one(SipState{}, vesh::str(key.data(), key.size()));
  }
};

template <class K>
using NuskMap = pilv::collections::HashMap<K, u64, SipState>;
template <class K>
using StdMap = std::unordered_map<K, u64, SipFunctor>;
template <class K>
using AbslMap = absl::flat_hash_map<K, u64, SipFunctor>;
template <class K>
using AbslOwnMap = absl::flat_hash_map<K, u64>;

// ---- Keys

struct Keys {
  std::vector<u64> present, absent, lookup_order;
  // The texts live in `storage`; the maps hold views of them.
  std::vector<std::string> storage;
  std::vector<std::string_view> present_s, absent_s, lookup_order_s;
  std::vector<vesh::str> present_p, absent_p, lookup_order_p;
};

const Keys& keys() {
  static const Keys k = [] {
    Keys k;
    std::mt19937_64 rng(42);
    // Present keys are even, absent ones odd: the two sets never meet.
    for (std::size_t i = 0; i < kKeys; ++i) {
      k.present.push_back(rng() & ~u64{1});
      k.absent.push_back(rng() | 1);
    }
    k.lookup_order = k.present;
    std::shuffle(k.lookup_order.begin(), k.lookup_order.end(), rng);
    auto text = [](u64 v) {
      char buf[32];
      int n = std::snprintf(buf, sizeof buf, "k%llu", static_cast<unsigned long long>(v % 10000000000000ull));
      return std::string(buf, static_cast<std::size_t>(n));
    };
    k.storage.reserve(3 * kKeys);
    for (std::size_t i = 0; i < kKeys; ++i) {
      k.storage.push_back(text(k.present[i]));
      k.storage.push_back(text(k.absent[i]));
      k.storage.push_back(text(k.lookup_order[i]));
    }
    for (std::size_t i = 0; i < kKeys; ++i) {
      k.present_s.push_back(k.storage[3 * i]);
      k.absent_s.push_back(k.storage[3 * i + 1]);
      k.lookup_order_s.push_back(k.storage[3 * i + 2]);
    }
    auto view = [](std::string_view s) { return vesh::str(s.data(), s.size()); };
    for (std::size_t i = 0; i < kKeys; ++i) {
      k.present_p.push_back(view(k.present_s[i]));
      k.absent_p.push_back(view(k.absent_s[i]));
      k.lookup_order_p.push_back(view(k.lookup_order_s[i]));
    }
    return k;
  }();
  return k;
}

template <class K>
const std::vector<K>& present();
template <>
const std::vector<u64>& present<u64>() { return keys().present; }
template <>
const std::vector<std::string_view>& present<std::string_view>() { return keys().present_s; }
template <>
const std::vector<vesh::str>& present<vesh::str>() { return keys().present_p; }
template <class K>
const std::vector<K>& absent();
template <>
const std::vector<u64>& absent<u64>() { return keys().absent; }
template <>
const std::vector<std::string_view>& absent<std::string_view>() { return keys().absent_s; }
template <>
const std::vector<vesh::str>& absent<vesh::str>() { return keys().absent_p; }
template <class K>
const std::vector<K>& lookup_order();
template <>
const std::vector<u64>& lookup_order<u64>() { return keys().lookup_order; }
template <>
const std::vector<std::string_view>& lookup_order<std::string_view>() { return keys().lookup_order_s; }
template <>
const std::vector<vesh::str>& lookup_order<vesh::str>() { return keys().lookup_order_p; }

// ---- The operations, one spelling per kind of map

template <class K>
void put(NuskMap<K>& m, const K& k, u64 v) {
  m.insert(K(k), v);
}
template <class M, class K>
void put(M& m, const K& k, u64 v) {
  m.insert_or_assign(k, v);
}
template <class K>
bool has(const NuskMap<K>& m, const K& k) {
  return m.get(k).is_some();
}
template <class M, class K>
bool has(const M& m, const K& k) {
  return m.find(k) != m.end();
}
template <class K>
void take(NuskMap<K>& m, const K& k) {
  benchmark::DoNotOptimize(m.remove(k));
}
template <class M, class K>
void take(M& m, const K& k) {
  benchmark::DoNotOptimize(m.erase(k));
}

template <class M, class K>
M filled() {
  M m;
  u64 i = 0;
  for (const K& k : present<K>()) put(m, k, i++);
  return m;
}

template <class M, class K>
void insert_case(benchmark::State& state) {
  const std::vector<K>& ks = present<K>();
  for (auto _ : state) {
    M m;
    u64 i = 0;
    for (const K& k : ks) put(m, k, i++);
    benchmark::DoNotOptimize(&m);
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}

template <class M, class K>
void lookup_case(benchmark::State& state, const std::vector<K>& probes) {
  M m = filled<M, K>();
  for (auto _ : state) {
    std::size_t found = 0;
    for (const K& k : probes) found += has(m, k);
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}
template <class M, class K>
void hit_case(benchmark::State& state) {
  lookup_case<M, K>(state, lookup_order<K>());
}
template <class M, class K>
void miss_case(benchmark::State& state) {
  lookup_case<M, K>(state, absent<K>());
}

template <class M, class K>
void erase_case(benchmark::State& state) {
  const M full = filled<M, K>();
  const std::vector<K>& ks = lookup_order<K>();
  for (auto _ : state) {
    state.PauseTiming();
    M m = full;
    state.ResumeTiming();
    for (const K& k : ks) take(m, k);
    benchmark::DoNotOptimize(&m);
  }
  state.SetItemsProcessed(state.iterations() * kKeys);
}

// ---- Feature test

void feature_nusk(benchmark::State& state) {
  (void)nusk::arch::is_x86_feature_detected("avx2");
  for (auto _ : state) benchmark::DoNotOptimize(nusk::arch::is_x86_feature_detected("avx2"));
}
void feature_builtin(benchmark::State& state) {
  __builtin_cpu_init();
  for (auto _ : state) benchmark::DoNotOptimize(__builtin_cpu_supports("avx2"));
}

}  // namespace

BENCHMARK(siphash_nusk<8>)->Name("siphash13_8/nusk");
BENCHMARK(siphash_reference<8>)->Name("siphash13_8/reference");
BENCHMARK(siphash_nusk<64>)->Name("siphash13_64/nusk");
BENCHMARK(siphash_reference<64>)->Name("siphash13_64/reference");
BENCHMARK(siphash_nusk<4096>)->Name("siphash13_4096/nusk");
BENCHMARK(siphash_reference<4096>)->Name("siphash13_4096/reference");

#define VORN_BENCH_MAP_CASE(op, keys, K, PK)                                                               \
  BENCHMARK((op##_case<NuskMap<PK>, PK>))->Name(#op "_" #keys "/nusk")->Unit(benchmark::kMillisecond);      \
  BENCHMARK((op##_case<StdMap<K>, K>))->Name(#op "_" #keys "/std")->Unit(benchmark::kMillisecond);          \
  BENCHMARK((op##_case<AbslMap<K>, K>))->Name(#op "_" #keys "/absl")->Unit(benchmark::kMillisecond);        \
  BENCHMARK((op##_case<AbslOwnMap<K>, K>))->Name(#op "_" #keys "/absl_own_hash")->Unit(benchmark::kMillisecond);

VORN_BENCH_MAP_CASE(insert, u64, u64, u64)
VORN_BENCH_MAP_CASE(hit, u64, u64, u64)
VORN_BENCH_MAP_CASE(miss, u64, u64, u64)
VORN_BENCH_MAP_CASE(erase, u64, u64, u64)
VORN_BENCH_MAP_CASE(insert, string, std::string_view, vesh::str)
VORN_BENCH_MAP_CASE(hit, string, std::string_view, vesh::str)
VORN_BENCH_MAP_CASE(miss, string, std::string_view, vesh::str)
VORN_BENCH_MAP_CASE(erase, string, std::string_view, vesh::str)

BENCHMARK(feature_nusk)->Name("feature_test/nusk");
BENCHMARK(feature_builtin)->Name("feature_test/builtin");

BENCHMARK_MAIN();
