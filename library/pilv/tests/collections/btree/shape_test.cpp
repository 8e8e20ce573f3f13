// The tree's shape after splits, steals and merges: where a full node
// splits, which sibling an underfull node borrows from or merges with, and
// the predecessor that replaces a removed separator.
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>

#include "pilv/collections/btree/map.hpp"
#include "tree_check.hpp"

using pilv::collections::BTreeMap;
using vesh::u64;

namespace {

using Map = BTreeMap<u64, u64>;

Map build(std::initializer_list<u64> keys) {
  Map m;
  for (u64 k : keys) m.insert(k, k * 10);
  return m;
}
Map ascending(u64 first, u64 last) {
  Map m;
  for (u64 k = first; k <= last; ++k) m.insert(k, k * 10);
  return m;
}
// (7) / (0 1 2 3 4 5 6) (8 9 10 11 12): a left leaf of 7.
Map seven_and_five() {
  Map m = ascending(1, 12);
  m.insert(0, 0);
  return m;
}

}  // namespace

TEST(BTreeShape, TwelveKeysInOrderSplitTheRootLeafAtItsLastEdge) {
  Map m = ascending(1, 11);
  EXPECT_EQ(btree_test::shape(m), "(1 2 3 4 5 6 7 8 9 10 11)");
  m.insert(12, 120);
  EXPECT_EQ(btree_test::shape(m), "(7) / (1 2 3 4 5 6) (8 9 10 11 12)");
  EXPECT_EQ(btree_test::check(m), "");
}

TEST(BTreeShape, AFullLeafSplitsByTheInsertionEdge) {
  // A leaf of 10, 20, ..., 110 takes one key at each edge.
  struct Case {
    u64 key;
    const char* want;
  } cases[] = {
      {5, "(50) / (5 10 20 30 40) (60 70 80 90 100 110)"},    // edge 0
      {45, "(50) / (10 20 30 40 45) (60 70 80 90 100 110)"},  // edge 4
      {55, "(60) / (10 20 30 40 50 55) (70 80 90 100 110)"},  // edge 5: 5 and 6 entries
      {65, "(60) / (10 20 30 40 50) (65 70 80 90 100 110)"},  // edge 6: into the right at 0
      {75, "(70) / (10 20 30 40 50 60) (75 80 90 100 110)"},  // edge 7
      {115, "(70) / (10 20 30 40 50 60) (80 90 100 110 115)"},  // edge 11
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Map m = build({10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110});
    m.insert(c.key, 0);
    EXPECT_EQ(btree_test::shape(m), c.want);
    EXPECT_EQ(btree_test::check(m), "");
  }
}

TEST(BTreeShape, AFullInternalRootSplitsAndTheTreeGrows) {
  // In-order insertion leaves six keys per leaf and every seventh key in
  // the root; the 89th splits the leaf under the full root at its last edge.
  Map m = ascending(1, 88);
  EXPECT_EQ(btree_test::shape(m, 1), "(7 14 21 28 35 42 49 56 63 70 77)");
  m.insert(89, 890);
  EXPECT_EQ(btree_test::shape(m, 2), "(49) / (7 14 21 28 35 42) (56 63 70 77 84)");
  EXPECT_EQ(btree_test::check(m), "");
  EXPECT_EQ(m.len(), 89u);
}

TEST(BTreeShape, RemovalStealsFromOrMergesWithASibling) {
  const char* twelve = "(7) / (1 2 3 4 5 6) (8 9 10 11 12)";
  struct Case {
    const char* name;
    Map (*make)();
    const char* before;
    std::initializer_list<u64> removed;
    const char* after;
  } cases[] = {
      {"the right leaf borrows the left sibling's last entry", seven_and_five, "(7) / (0 1 2 3 4 5 6) (8 9 10 11 12)",
       {12}, "(6) / (0 1 2 3 4 5) (7 8 9 10 11)"},
      {"the first leaf borrows the right sibling's first entry", [] { return ascending(1, 14); },
       "(7) / (1 2 3 4 5 6) (8 9 10 11 12 13 14)", {1, 2}, "(8) / (3 4 5 6 7) (9 10 11 12 13 14)"},
      {"the right leaf merges with a left sibling of exactly 5", [] { return ascending(1, 12); }, twelve, {1, 12},
       "(2 3 4 5 6 7 8 9 10 11)"},
      {"the first leaf merges with a right sibling of 5", [] { return ascending(1, 12); }, twelve, {1, 2},
       "(3 4 5 6 7 8 9 10 11 12)"},
      {"a separator is replaced by its predecessor", seven_and_five, "(7) / (0 1 2 3 4 5 6) (8 9 10 11 12)", {7},
       "(6) / (0 1 2 3 4 5) (8 9 10 11 12)"},
      {"the predecessor's leaf merges and the separator moves down into it", [] { return ascending(1, 12); }, twelve,
       {1, 7}, "(2 3 4 5 6 8 9 10 11 12)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Map m = c.make();
    EXPECT_EQ(btree_test::shape(m), c.before);
    for (u64 k : c.removed) EXPECT_EQ(m.remove(k), vesh::Some(k * 10));
    EXPECT_EQ(btree_test::shape(m), c.after);
    EXPECT_EQ(btree_test::check(m), "");
  }
}

TEST(BTreeShape, MergesClimbAndTheRootShrinks) {
  Map m = ascending(1, 89);
  for (u64 k = 89; k > 30; --k) {
    ASSERT_EQ(m.remove(k), vesh::Some(k * 10));
    ASSERT_EQ(btree_test::check(m), "") << "after removing " << k;
  }
  // The right half merged level by level into the left one, and the root
  // that lost its last separator gave way.
  EXPECT_EQ(btree_test::shape(m),
            "(7 14 21) / (1 2 3 4 5 6) (8 9 10 11 12 13) (15 16 17 18 19 20) (22 23 24 25 26 27 28 29 30)");
}

TEST(BTreeShape, RemovingEveryKeyLeavesAnEmptyLeafRoot) {
  Map m = ascending(1, 500);
  for (u64 k = 1; k <= 500; ++k) ASSERT_EQ(m.remove((k * 7) % 500 + 1), vesh::Some(((k * 7) % 500 + 1) * 10));
  EXPECT_EQ(m.len(), 0u);
  EXPECT_EQ(btree_test::shape(m), "()");
  EXPECT_EQ(btree_test::check(m), "");
  m.clear();
  EXPECT_EQ(btree_test::shape(m), "no root");
}
