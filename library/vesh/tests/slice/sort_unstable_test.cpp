// The unstable sort's own paths: sorted input finishes by insertion steps
// and many equal keys by the equal-element partition, which shows in the
// number of comparisons; the insertion steps and the heapsort fallback on
// their own.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "sort_support.hpp"
#include "vesh/slice/sort.hpp"

namespace {

template <class T, class Less>
std::size_t count_comparisons(std::vector<T>& v, Less less) {
  std::size_t count = 0;
  vesh::slice::sort_unstable_by(v, [&](const T& a, const T& b) {
    ++count;
    return less(a, b);
  });
  return count;
}

TEST(SortUnstable, SortedInputNeedsNoPartition) {
  std::vector<int> v(100);
  for (int i = 0; i < 100; ++i) v[i] = i;
  // The pivot's samples (12 comparisons for 100 elements), then one pass
  // over the neighbours; a partition alone would cost another 99.
  EXPECT_EQ(count_comparisons(v, std::less<>()), 12u + 99u);
  EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
  // Descending samples reverse the slice first.
  std::reverse(v.begin(), v.end());
  EXPECT_LE(count_comparisons(v, std::less<>()), 12u + 99u);
  EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
}

TEST(SortUnstable, ManyEqualKeysAreSplitOff) {
  std::mt19937 rng(5);
  const std::size_t n = 20000;
  for (int distinct : {1, 2, 3, 10}) {
    SCOPED_TRACE(distinct);
    std::vector<int> v(n);
    for (int& x : v) x = static_cast<int>(rng() % static_cast<unsigned>(distinct));
    std::size_t comparisons = count_comparisons(v, std::less<>());
    EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
    // Each key's run is partitioned off once it is the pivot again; without
    // that, every partition would scan the equal keys again, n log n.
    EXPECT_LT(comparisons, static_cast<std::size_t>(distinct + 4) * n);
  }
}

TEST(SortUnstable, PartialInsertionSortMovesFarElements) {
  using test_support::Tracked;
  struct Case {
    std::size_t len;
    std::vector<std::pair<std::size_t, std::size_t>> swaps;
    bool sorted;
  };
  // Elements that belong far away, in either direction, neighbours out of
  // order, and more pairs than the steps allow.
  const Case cases[] = {
      {300, {{10, 250}}, true},
      {300, {{0, 299}}, true},
      {300, {{100, 101}, {5, 6}, {298, 299}}, true},
      {300, {{3, 200}, {40, 41}}, true},
      // 200 stops before 280, which then stops before 281: six steps.
      {300, {{3, 200}, {40, 41}, {150, 280}}, false},
      {60, {{0, 59}, {20, 30}}, true},
      {300, {{1, 290}, {30, 200}, {60, 240}, {90, 180}, {120, 270}, {130, 140}}, false},
      {49, {{0, 48}}, false},
  };
  auto less = [](const auto& a, const auto& b) { return a < b; };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.len) + " elements, " + std::to_string(c.swaps.size()) + " pairs swapped");
    std::vector<int> keys(c.len);
    for (std::size_t i = 0; i < c.len; ++i) keys[i] = static_cast<int>(i);
    for (auto [a, b] : c.swaps) std::swap(keys[a], keys[b]);
    std::vector<int> v = keys;
    EXPECT_EQ(vesh::slice::sort::partial_insertion_sort(v.data(), v.size(), less), c.sorted);
    if (c.sorted) {
      EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
    }
    std::vector<int> bits = v;
    std::sort(bits.begin(), bits.end());
    for (std::size_t i = 0; i < c.len; ++i) ASSERT_EQ(bits[i], static_cast<int>(i));
    // A throw from any comparison leaves every element there once.
    std::size_t total = 0;
    {
      std::vector<Tracked> t = test_support::make_tracked(keys);
      auto counting = [&](const Tracked& a, const Tracked& b) {
        ++total;
        return a < b;
      };
      vesh::slice::sort::partial_insertion_sort(t.data(), t.size(), counting);
    }
    for (std::size_t stop = 0; stop < total; ++stop) {
      std::vector<Tracked> t = test_support::make_tracked(keys);
      std::size_t count = 0;
      auto throwing = [&](const Tracked& a, const Tracked& b) {
        if (count++ == stop) throw stop;
        return a < b;
      };
      EXPECT_THROW(vesh::slice::sort::partial_insertion_sort(t.data(), t.size(), throwing), std::size_t);
      test_support::check_permutation(t);
    }
  }
}

TEST(SortUnstable, HeapsortFallback) {
  // The fallback after too many unbalanced partitions is rarely reached by
  // real input; it is checked on its own.
  std::mt19937 rng(9);
  auto less = [](const int& a, const int& b) { return a < b; };
  for (std::size_t n : {0, 1, 2, 3, 8, 21, 100, 1001}) {
    std::vector<int> v(n);
    for (int& x : v) x = static_cast<int>(rng() % 50);
    std::vector<int> model = v;
    std::sort(model.begin(), model.end());
    vesh::slice::sort::heapsort(v.data(), n, less);
    EXPECT_EQ(v, model) << n;
  }
}

}  // namespace
