/*
 * Checks HashSet, hashing with a default-built SipHasher13, through a long random run beside
 * std::unordered_set and then short fixed cases for lookup, replacement, retain, drain, equality
 * and formatting.
 */
#include "pilv/collections/hash_set.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_set>

#include "pilv/string.hpp"
#include "render.hpp"
#include "vesh/fmt/format_args.hpp"
#include "vesh/fmt/format_string.hpp"
#include "vesh/hash/sip.hpp"

using namespace vesh::literals;
using pilv::String;
using pilv::collections::HashSet;
using vesh::u64;

namespace {

using Sip = vesh::hash::BuildHasherDefault<vesh::hash::sip::SipHasher13>;

}  // namespace

TEST(HashSet, AgreesWithUnorderedSetUnderRandomOperations) {
  HashSet<u64, Sip> set;
  std::unordered_set<u64> model;
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    // Values are drawn from just 500, so over 20000 steps inserts often meet a value already there
    // and removals often find one.
    u64 v = rng() % 500;
    switch (rng() % 4) {
      // Insertion has two of the four cases against one for removal, so the set settles near two
      // thirds full.
      case 0:
      case 1:
        ASSERT_EQ(set.insert(v), model.insert(v).second);
        break;
      case 2:
        ASSERT_EQ(set.remove(v), model.erase(v) == 1);
        break;
      default:
        ASSERT_EQ(set.contains(v), model.count(v) == 1);
        break;
    }
  }
  std::unordered_set<u64> seen(set.begin(), set.end());
  EXPECT_EQ(seen, model);
  EXPECT_EQ(set.len(), model.size());
}

TEST(HashSet, LookupsTakeBorrowedFormsAndTakeGivesTheStoredValue) {
  HashSet<String, Sip> set{String("a"), String("b")};
  EXPECT_FALSE(set.insert(String("a")));
  EXPECT_TRUE(set.contains("a"));
  EXPECT_EQ(*set.get(vesh::str("b")), "b");
  EXPECT_EQ(set.take("a"), vesh::Some(String("a")));
  EXPECT_FALSE(set.contains("a"));
  // After take the set holds b alone: replacing b gives back the old value, replacing c gives none
  // and adds it, hence the length of 2.
  EXPECT_TRUE(set.replace(String("b")).is_some());
  EXPECT_TRUE(set.replace(String("c")).is_none());
  EXPECT_EQ(set.len(), 2u);
}

TEST(HashSet, RetainDrainEqualityAndDebug) {
  HashSet<u64, Sip> set;
  for (u64 i = 0; i < 100; ++i) set.insert(i);
  set.retain([](const u64& v) { return v % 10 == 0; });
  EXPECT_EQ(set.len(), 10u);
  HashSet<u64, Sip> same{90, 80, 70, 60, 50, 40, 30, 20, 10, 0};
  EXPECT_EQ(set, same);
  EXPECT_TRUE((HashSet<u64, Sip>{10, 20}.is_subset(set)));
  u64 sum = 0;
  for (u64 v : set.drain()) sum += v;
  // 0 + 10 + ... + 90 = 450.
  EXPECT_EQ(sum, 450u);
  EXPECT_TRUE(set.is_empty());
  EXPECT_NE(set, same);
  EXPECT_EQ(test_support::render("{:?}"_f, set), "{}");
  set.insert(7);
  EXPECT_EQ(test_support::render("{:?}"_f, set), "{7}");
}
