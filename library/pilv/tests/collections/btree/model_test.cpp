// The map against std::map under a long random run of inserts, removals,
// lookups, range queries and walks in both directions, with every node
// invariant checked after each step. The run grows the map to thousands of
// entries and drains it again, so roots split, shrink and empty.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pilv/collections/btree/map.hpp"
#include "tree_check.hpp"
#include "vesh/ops/bound.hpp"

using pilv::collections::BTreeMap;
using vesh::u64;
using vesh::usize;
using namespace vesh::ops;

namespace {

// Sanitizer and unoptimised builds run a tenth of the steps.
#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__)
constexpr usize STEPS = 100000;
// Far fewer keys than steps, so keys recur and inserts, removals and lookups often meet one that
// is present.
constexpr u64 KEYS = 6000;
#else
constexpr usize STEPS = 10000;
constexpr u64 KEYS = 1000;
#endif

using Model = std::map<u64, u64>;
using Map = BTreeMap<u64, u64>;

std::vector<std::pair<u64, u64>> entries(const Map& m) {
  std::vector<std::pair<u64, u64>> out;
  for (auto [k, v] : m) out.emplace_back(k, v);
  return out;
}
std::vector<std::pair<u64, u64>> entries(const Model& m) { return {m.begin(), m.end()}; }

// Each kind comes up about a third of the time. The key is dropped when the bound is open.
Bound<u64> random_bound(std::mt19937_64& rng, u64 key) {
  switch (rng() % 3) {
    case 0:
      return Included(key);
    case 1:
      return Excluded(key);
    default:
      return Unbounded;
  }
}

// The model's entries between two bounds.
std::vector<std::pair<u64, u64>> model_range(const Model& m, const Bound<u64>& lo, const Bound<u64>& hi) {
  // An included start is the first key not less than the bound, an excluded one the first key
  // greater. The end is one past the last match, so its two calls are swapped. With keys 2, 4, 6,
  // both Excluded(4) as start and Included(4) as end give the position of 6.
  auto first = lo.is_unbounded() ? m.begin() : lo.is_included() ? m.lower_bound(lo.value()) : m.upper_bound(lo.value());
  auto last = hi.is_unbounded() ? m.end() : hi.is_included() ? m.upper_bound(hi.value()) : m.lower_bound(hi.value());
  std::vector<std::pair<u64, u64>> out;
  // The loop ends only by meeting last, so first must not lie behind it. The caller orders the
  // bounds to ensure this.
  for (; first != last; ++first) out.push_back(*first);
  return out;
}

}  // namespace

TEST(BTreeModel, RandomOperationsAgreeWithStdMap) {
  // A fixed seed repeats the same run, so a failure comes back at the step it reports.
  std::mt19937_64 rng(20240611);
  Map map;
  Model model;
  usize ranges = 0, hits = 0;
  for (usize step = 0; step < STEPS; ++step) {
    // Alternating phases of growth and decay, the last ones draining.
    usize phase = step * 8 / STEPS;
    // Removals take what is left below 90. Growth phases run 70 inserts to 20 removals in a
    // hundred steps, decay phases 25 to 65, and the last phase 5 to 85.
    unsigned insert_share = phase % 2 == 0 ? 70 : 25;
    if (phase == 7) insert_share = 5;
    u64 key = rng() % KEYS;
    unsigned op = static_cast<unsigned>(rng() % 100);
    if (op < insert_share) {
      u64 value = rng();
      auto old = map.insert(key, value);
      auto it = model.find(key);
      if (it == model.end()) {
        ASSERT_TRUE(old.is_none()) << "step " << step;
        model.emplace(key, value);
      } else {
        ASSERT_EQ(old, vesh::Some(it->second)) << "step " << step;
        it->second = value;
      }
    } else if (op < 90) {
      auto removed = map.remove(key);
      auto it = model.find(key);
      if (it == model.end()) {
        ASSERT_TRUE(removed.is_none()) << "step " << step;
      } else {
        ASSERT_EQ(removed, vesh::Some(it->second)) << "step " << step;
        model.erase(it);
      }
    } else if (op < 93) {
      auto got = map.get(key);
      auto it = model.find(key);
      ASSERT_EQ(got.is_some(), it != model.end()) << "step " << step;
      if (got.is_some()) {
        ASSERT_EQ(*got, it->second);
      }
      hits += got.is_some();
    } else if (op < 97) {
      u64 a = rng() % KEYS, b = rng() % KEYS;
      if (a > b) std::swap(a, b);
      Bound<u64> lo = random_bound(rng, a), hi = random_bound(rng, b);
      // The map panics on two excluded bounds at one key, and the model's start could pass its
      // end. Including the upper bound makes it a valid, empty range.
      if (a == b && lo.is_excluded() && hi.is_excluded()) hi = Included(b);
      auto want = model_range(model, lo, hi);
      std::vector<std::pair<u64, u64>> got;
      auto r = map.range(lo, hi);
      if (rng() % 2 == 0) {
        while (auto e = r.next()) got.emplace_back(e->first, e->second);
      } else {
        while (auto e = r.next_back()) got.emplace_back(e->first, e->second);
        std::reverse(got.begin(), got.end());
      }
      ASSERT_EQ(got, want) << "step " << step;
      ++ranges;
    } else if (op < 98) {
      bool front = rng() % 2 == 0;
      auto popped = front ? map.pop_first() : map.pop_last();
      if (model.empty()) {
        ASSERT_TRUE(popped.is_none());
      } else {
        ASSERT_TRUE(popped.is_some());
        auto it = front ? model.begin() : std::prev(model.end());
        ASSERT_EQ(popped->first, it->first) << "step " << step;
        ASSERT_EQ(popped->second, it->second) << "step " << step;
        model.erase(it);
      }
    } else if (op < 99) {
      map.entry(key).and_modify([](u64& v) { v += 1; }).or_insert(7);
      // emplace leaves a present key alone, which tells the two cases apart: a new key starts at
      // 7, an old value grows by 1, as the entry call does.
      auto [it, inserted] = model.emplace(key, 7);
      if (!inserted) it->second += 1;
    } else {
      // Whole walks, front to back and back to front, meeting in the middle.
      ASSERT_EQ(entries(map), entries(model)) << "step " << step;
      auto it = map.iter();
      auto m_front = model.begin();
      auto m_back = model.end();
      while (it.len() > 0) {
        if (rng() % 2 == 0) {
          auto e = it.next();
          ASSERT_EQ(e->first, m_front->first);
          ++m_front;
        } else {
          auto e = it.next_back();
          // The back cursor stands one past the next entry, so it steps before the comparison,
          // while the front one steps after it.
          --m_back;
          ASSERT_EQ(e->first, m_back->first);
        }
      }
      // The two model cursors meet only if the iterator handed out as many entries as the model
      // holds.
      ASSERT_TRUE(m_front == m_back);
      ASSERT_TRUE(it.next().is_none());
      // Cut at a random key and join again.
      Map tail = map.split_off(key);
      ASSERT_EQ(btree_test::check(map), "") << "step " << step;
      ASSERT_EQ(btree_test::check(tail), "") << "step " << step;
      // The cut key itself belongs to the tail, so the model is divided at the first key not less
      // than it.
      auto cut = model.lower_bound(key);
      ASSERT_EQ(entries(tail), entries(Model(cut, model.end()))) << "step " << step;
      ASSERT_EQ(map.len(), static_cast<usize>(std::distance(model.begin(), cut)));
      // The model was never cut, so the map must be whole again before the checks that end each
      // step.
      map.append(tail);
    }
    ASSERT_EQ(map.len(), model.size()) << "step " << step;
    ASSERT_EQ(btree_test::check(map), "") << "step " << step;
  }
  EXPECT_EQ(entries(map), entries(model));
  // Guards against a run that hardly tests these paths. Range queries are 4 steps in 100, above
  // the 2.5 asked for; lookups are 3 in 100, and the lower limit of 0.5 allows for misses.
  EXPECT_GT(ranges, STEPS / 40);
  EXPECT_GT(hits, STEPS / 200);
}
