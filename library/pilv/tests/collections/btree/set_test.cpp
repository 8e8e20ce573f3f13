// The ordered set: the map's keys with the set's own operations.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pilv/collections/btree/set.hpp"
#include "pilv/fmt/format.hpp"
#include "pilv/string.hpp"
#include "tree_check.hpp"
#include "vesh/fmt/format_string.hpp"
#include "vesh/ops/bound.hpp"

using namespace vesh::literals;
using namespace vesh::ops;
using pilv::String;
using pilv::collections::BTreeSet;
using vesh::str;

namespace {

template <class S>
std::vector<int> elements(const S& s) {
  return std::vector<int>(s.begin(), s.end());
}

}  // namespace

TEST(BTreeSet, InsertLookupAndRemove) {
  // The second 5 is a duplicate and is dropped, so four listed values leave three elements.
  BTreeSet<int> s{5, 1, 3, 5};
  EXPECT_EQ(s.len(), 3u);
  EXPECT_TRUE(s.insert(2));
  EXPECT_FALSE(s.insert(2));
  EXPECT_TRUE(s.contains(3));
  EXPECT_FALSE(s.contains(4));
  EXPECT_EQ(s.get(5).cloned(), vesh::Some(5));
  EXPECT_EQ(s.first().cloned(), vesh::Some(1));
  EXPECT_EQ(s.last().cloned(), vesh::Some(5));
  EXPECT_EQ(elements(s), (std::vector<int>{1, 2, 3, 5}));
  EXPECT_TRUE(s.remove(3));
  EXPECT_FALSE(s.remove(3));
  // take hands back the removed element, where remove only says whether there was one. It leaves
  // {1, 5}, so each pop empties one end and the last pop finds nothing.
  EXPECT_EQ(s.take(2), vesh::Some(2));
  EXPECT_EQ(s.pop_first(), vesh::Some(1));
  EXPECT_EQ(s.pop_last(), vesh::Some(5));
  EXPECT_TRUE(s.pop_last().is_none());
  EXPECT_TRUE(s.is_empty());

  BTreeSet<String> words;
  words.insert(String("kiwi"));
  EXPECT_TRUE(words.contains(str("kiwi")));
  EXPECT_FALSE(words.insert(String("kiwi")));
}

TEST(BTreeSet, WalksRangesAndFormatting) {
  BTreeSet<int> s;
  // 389 shares no factor with 1000, so the products modulo 1000 hit each value from 0 to 999 once,
  // in scattered order: 0, 389, 778, 167 and so on.
  for (int i = 0; i < 1000; ++i) s.insert((i * 389) % 1000);
  EXPECT_EQ(btree_test::check(s), "");
  std::vector<int> all = elements(s);
  ASSERT_EQ(all.size(), 1000u);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(all[i], i);
  // The two iterators come from separate range calls, so they must compare as positions in the
  // same unchanged set.
  std::vector<int> r(s.range(Excluded(10), Included(15)).begin(), s.range(Excluded(10), Included(15)).end());
  EXPECT_EQ(r, (std::vector<int>{11, 12, 13, 14, 15}));
  auto it = s.iter();
  EXPECT_EQ(it.len(), 1000u);
  EXPECT_EQ(it.next_back().cloned(), vesh::Some(999));
  EXPECT_EQ(*s.lower_bound(500), 500);
  EXPECT_EQ(*std::prev(s.end()), 999);

  EXPECT_EQ(pilv::fmt::format("{:?}"_f, BTreeSet<int>{3, 1, 2}), "{1, 2, 3}");
  EXPECT_EQ(pilv::fmt::format("{:?}"_f, BTreeSet<int>{}), "{}");
}

TEST(BTreeSet, BulkChangesAndComparison) {
  BTreeSet<int> s;
  for (int i = 0; i < 300; ++i) s.insert(i);
  s.retain([](const int& x) { return x % 3 != 0; });
  EXPECT_EQ(s.len(), 200u);
  // 150 is a multiple of 3 and already gone, so the split falls between elements: 1 to 149 keeps
  // 100 of them and the tail starts at 151 with the other 100.
  BTreeSet<int> tail = s.split_off(150);
  EXPECT_EQ(s.len() + tail.len(), 200u);
  EXPECT_EQ(*tail.first(), 151);
  EXPECT_EQ(btree_test::check(tail), "");
  s.append(tail);
  EXPECT_TRUE(tail.is_empty());
  EXPECT_EQ(s.len(), 200u);

  BTreeSet<int> copy = s;
  EXPECT_TRUE(copy == s);
  // retain dropped 0, so this insert is new and brings the copy to 201 elements.
  copy.insert(0);
  EXPECT_TRUE(copy < s);  // {0, 1, ...} before {1, 2, ...}
  EXPECT_TRUE((BTreeSet<int>{1, 2} < BTreeSet<int>{1, 2, 3}));

  std::vector<int> taken;
  for (int x : std::move(copy).into_iter()) taken.push_back(x);
  EXPECT_EQ(taken.size(), 201u);
  EXPECT_EQ(taken.front(), 0);
  EXPECT_TRUE(copy.is_empty());
}
