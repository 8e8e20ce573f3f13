// The unstable sort's own paths: sorted input finishes by insertion steps
// and many equal keys by the equal-element partition, which shows in the
// number of comparisons; the heapsort fallback on its own.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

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
