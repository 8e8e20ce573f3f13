// The ordered map and set as users write them: counting words, ranges,
// entries, walks in both directions, bulk changes and standard algorithms.
#include <algorithm>
#include <iterator>
#include <map>

#include "pilv/collections/btree/map.hpp"
#include "pilv/collections/btree/set.hpp"
#include "pilv/fmt/format.hpp"
#include "pilv/string.hpp"
#include "vesh/ops/bound.hpp"

using namespace vesh::literals;
using vesh::str;

// Works for the BTreeMap and the std::map alike, since both iterate as key and value pairs. An
// empty map gives 0.
template <class M>
vesh::u64 total(const M& m) {
  vesh::u64 t = 0;
  for (const auto& [k, v] : m) t += v;
  return t;
}

int main(int argc, char** argv) {
  pilv::collections::BTreeMap<pilv::String, vesh::u64> counts;
  for (int i = 0; i < argc; ++i) counts.entry(pilv::String(str(argv[i]))).or_insert(0) += 1;
  // If "x" was no argument it is inserted with 1; otherwise its count is doubled. The next line
  // adds one, so the result is 2 when absent and, for a count of 2, 5.
  counts.entry(pilv::String("x")).and_modify([](vesh::u64& n) { n *= 2; }).or_insert(1);
  if (auto n = counts.get(str("x"))) *counts.get_mut(str("x")) = *n + 1;
  pilv::String out = pilv::fmt::format("{:?}"_f, counts);

  pilv::collections::BTreeMap<vesh::u64, vesh::u64> squares;
  // 7 and 200 share no factor, so the keys are 0 to 199, once each but out of order: i = 29 gives
  // 203 % 200 = 3.
  for (vesh::u64 i = 0; i < 200; ++i) squares.insert(i * 7 % 200, i);
  for (auto [k, v] : squares.range(vesh::ops::Included(10), vesh::ops::Excluded(50))) v += k;
  squares.retain([](const vesh::u64& k, vesh::u64&) { return k % 3 != 0; });
  auto tail = squares.split_off(100);
  squares.append(tail);
  // Needs a map that is not empty. Key 199 is no multiple of 3, so it survives the retain.
  auto last = std::prev(squares.end())->first;
  auto found = std::find_if(squares.begin(), squares.end(), [](auto e) { return e.second > 100; });
  std::map<vesh::u64, vesh::u64> copy(squares.begin(), squares.end());
  // Must come before the loop that pops the entries, because found points into the map.
  vesh::u64 sum = total(squares) + total(copy) + last + (found == squares.end() ? 0 : found->first);
  while (auto e = squares.pop_first()) sum += e->first;
  auto it = std::move(tail).into_iter();
  while (auto e = it.next_back()) sum += e->second;

  pilv::collections::BTreeSet<vesh::i32> set{3, 1, 2};
  set.insert(-4);
  // The cast wraps -4 to 2^64 - 4, and the unsigned sum wraps back, so the set adds 2 in all.
  for (vesh::i32 x : set) sum += static_cast<vesh::u64>(x);
  out += pilv::fmt::format(" {:?} {}"_f, set, sum);
  return out.len() > 1000000 ? 1 : 0;
}
