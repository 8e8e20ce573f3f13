/*
 * Checks that the library's map and set are the pilv containers with RandomState as the hasher,
 * and that lookups work with borrowed and owned keys and after a copy.
 */
#include "nusk/collections/hash_map.hpp"

#include <gtest/gtest.h>

#include <type_traits>

#include "nusk/collections/hash_set.hpp"
#include "pilv/string.hpp"
#include "vesh/str.hpp"

using nusk::collections::HashMap;
using nusk::collections::HashSet;
using nusk::collections::hash::map::RandomState;

static_assert(std::is_same_v<HashMap<int, int>, pilv::collections::HashMap<int, int, RandomState>>);
static_assert(std::is_same_v<HashSet<int>, pilv::collections::HashSet<int, RandomState>>);

TEST(RandomStateHashMap, CountsWordsOfBorrowedAndOwnedText) {
  vesh::str text = "the cat and the hat and the bat";
  HashMap<vesh::str, int> borrowed;
  HashMap<pilv::String, int> owned;
  for (vesh::str word : text.split_whitespace()) {
    borrowed.entry(word).or_insert(0) += 1;
    owned.entry(pilv::String(word)).or_insert(0) += 1;
  }
  // The eight words hold five distinct ones: "the" three times, "and" twice, and "cat", "hat" and
  // "bat" once.
  EXPECT_EQ(borrowed.len(), 5u);
  EXPECT_EQ(*borrowed.get("the"), 3);
  EXPECT_EQ(*owned.get("and"), 2);
  EXPECT_FALSE(owned.contains_key("dog"));
  // A copy hashes with the same keys, so it finds everything.
  HashMap<pilv::String, int> copy = owned;
  for (const auto& [word, n] : owned) EXPECT_EQ(*copy.get(word), n);
}

TEST(RandomStateHashMap, TwoMapsHashWithDifferentKeys) {
  HashMap<int, int> a, b;
  // Both hashers get the same value, so the difference comes from their keys.
  EXPECT_NE(vesh::hash::hash_one(a.hasher(), 1), vesh::hash::hash_one(b.hasher(), 1));
  HashSet<int> s{1, 2, 3};
  EXPECT_TRUE(s.contains(2));
}
