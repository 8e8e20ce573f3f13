// The search every lookup of the reader makes: how many keys of a sorted
// run are at most a value.
//
//   usize n = count_at_most(begins, len, address);   // begins[n - 1] <= address < begins[n]
//
// Lookups land at random in tables of many thousands of entries, so the
// search is bounded by memory latency: keys are kept in arrays of their
// own (eight to a cache line), and the loop has no branch to mispredict,
// with both possible next probes fetched ahead.
#pragma once

#include "vesh/primitives.hpp"

namespace nusk::backtrace_vn::symbolize::dwarf {

inline vesh::usize count_at_most(const vesh::u64* keys, vesh::usize n, vesh::u64 value) {
  if (n == 0) return 0;
  const vesh::u64* base = keys;
  while (n > 1) {
    const vesh::usize half = n / 2;
    __builtin_prefetch(base + half / 2);
    __builtin_prefetch(base + half + half / 2);
    base = base[half] <= value ? base + half : base;
    n -= half;
  }
  return static_cast<vesh::usize>(base - keys) + (*base <= value ? 1 : 0);
}

}  // namespace nusk::backtrace_vn::symbolize::dwarf
