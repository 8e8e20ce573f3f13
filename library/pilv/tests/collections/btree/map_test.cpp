// The map as programs use it: lookups by key and by borrowed forms,
// insertion and entries, ranges, the walks in both directions and the
// consuming walk, bulk changes (retain, append, split_off), formatting,
// comparison, copies, and the C++ library's algorithms over it.
#include <algorithm>
#include <iterator>
#include <map>
#include <ranges>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "nusk/ffi/os_str.hpp"
#include "nusk/ffi/os_string.hpp"
#include "nusk/panic.hpp"
#include "pilv/collections/btree/map.hpp"
#include "pilv/fmt/format.hpp"
#include "pilv/string.hpp"
#include "pilv/vec.hpp"
#include "tree_check.hpp"
#include "vesh/fmt/format_string.hpp"
#include "vesh/ops/bound.hpp"

using namespace vesh::literals;
using namespace vesh::ops;
using pilv::String;
using pilv::Vec;
using pilv::collections::BTreeMap;
using vesh::i64;
using vesh::str;
using vesh::u64;
using vesh::usize;

namespace {

using Map = BTreeMap<u64, u64>;

Map squares(u64 n) {
  Map m;
  for (u64 k = 0; k < n; ++k) m.insert(k, k * k);
  return m;
}
template <class M>
std::vector<u64> keys_of(const M& m) {
  std::vector<u64> out;
  for (auto [k, v] : m) out.push_back(k);
  return out;
}
// The numbers from first up to but not including last, so iota(0, 500) matches the keys of
// squares(500).
std::vector<u64> iota(u64 first, u64 last) {
  std::vector<u64> out;
  for (u64 k = first; k < last; ++k) out.push_back(k);
  return out;
}
std::string text(const String& s) { return std::string(s.as_str().data(), s.len()); }

// The message of a panic that `f` raises, or "" when it returns.
template <class F>
std::string panic_message(F&& f) {
  // The empty hook keeps an expected panic from reporting itself. It is taken out again before the
  // result is examined, on both outcomes.
  nusk::panic::set_hook([](const vesh::panic::PanicInfo&) {});
  auto r = nusk::panic::catch_unwind(std::forward<F>(f));
  (void)nusk::panic::take_hook();
  if (r.is_ok()) return "";
  pilv::AnyBox payload = std::move(r).unwrap_err();
  auto msg = nusk::panic::payload_as_str(payload.as_ref());
  // A payload without text gets its own marker, since "" already means that f returned.
  return msg.is_some() ? std::string(msg->data(), msg->len()) : "(not text)";
}

// Two keys are equal when their numbers are; the tag tells which one the
// map kept.
struct Tagged {
  u64 number;
  char tag;
  // The only comparison the map gets: two keys count as equal when neither is less, so the tag
  // never takes part.
  friend bool operator<(const Tagged& a, const Tagged& b) { return a.number < b.number; }
};

}  // namespace

TEST(BTreeMap, AnEmptyMapOwnsNothingUntilTheFirstInsertion) {
  Map m;
  EXPECT_EQ(btree_test::shape(m), "no root");
  EXPECT_TRUE(m.is_empty());
  EXPECT_TRUE(m.get(1).is_none());
  EXPECT_TRUE(m.remove(1).is_none());
  EXPECT_TRUE(m.first_key_value().is_none());
  EXPECT_TRUE(m.pop_last().is_none());
  EXPECT_TRUE(m.begin() == m.end());
  EXPECT_EQ(m.iter().len(), 0u);
  EXPECT_TRUE(m.range(Included(1), Unbounded).next().is_none());
  EXPECT_EQ(m.split_off(3).len(), 0u);
  // None of the lookups, removals, walks or the split above may have built a root as a side
  // effect.
  EXPECT_EQ(btree_test::shape(m), "no root");
}

TEST(BTreeMap, InsertReplacesOnlyTheValueOfAPresentKey) {
  BTreeMap<Tagged, int> m;
  EXPECT_TRUE(m.insert({5, 'a'}, 1).is_none());
  // The second key compares equal to the first, so insert hands back the old value 1 and the
  // length stays at 1.
  EXPECT_EQ(m.insert({5, 'b'}, 2), vesh::Some(1));
  EXPECT_EQ(m.len(), 1u);
  // The '?' tag is ignored by the order. The pair that comes back shows the stored key, still
  // tagged 'a', beside the new value 2.
  auto kv = m.get_key_value(Tagged{5, '?'});
  ASSERT_TRUE(kv.is_some());
  EXPECT_EQ(kv->first.tag, 'a');
  EXPECT_EQ(kv->second, 2);
}

TEST(BTreeMap, LookupsHitAndMiss) {
  Map m = squares(300);
  EXPECT_EQ(m.get(17).cloned(), vesh::Some(u64{289}));
  EXPECT_TRUE(m.get(300).is_none());
  EXPECT_TRUE(m.contains_key(299));
  EXPECT_FALSE(m.contains_key(1000));
  *m.get_mut(3) = 7;
  EXPECT_EQ(*m.get(3), 7u);
  EXPECT_EQ(m.first_key_value()->first, 0u);
  EXPECT_EQ(m.last_key_value()->second, 299u * 299u);
  EXPECT_EQ(m.find(42)->second, 42u * 42u);
  EXPECT_TRUE(m.find(4242) == m.end());
  // lower_bound gives the first key not less than 41, upper_bound the first key greater than 41.
  // They differ by one entry here because 41 is present.
  EXPECT_EQ(m.lower_bound(41)->first, 41u);
  EXPECT_EQ(m.upper_bound(41)->first, 42u);
  EXPECT_TRUE(m.upper_bound(299) == m.end());
}

TEST(BTreeMap, KeysAreLookedUpByWhatComparesWithThem) {
  BTreeMap<String, int> words;
  words.insert(String("pear"), 1);
  words.insert(String("apple"), 2);
  words.insert(String("fig"), 3);
  // A str finds a String: the default order is transparent.
  EXPECT_EQ(words.get(str("apple")).cloned(), vesh::Some(int{2}));
  EXPECT_TRUE(words.contains_key(str("fig")));
  EXPECT_EQ(words.remove(str("pear")), vesh::Some(1));
  EXPECT_EQ(words.len(), 2u);
  // Text orders byte-wise: "Z" (0x5A) before "a", "é" after "z".
  words.insert(String("Zebra"), 4);
  // The escape \xA9 ends at the t because t is not a hex digit. A letter from a to f in that place
  // would be read as part of the escape.
  words.insert(String("\xC3\xA9t\xC3\xA9"), 5);
  std::vector<std::string> order;
  for (auto [k, v] : words) order.push_back(text(k));
  EXPECT_EQ(order, (std::vector<std::string>{"Zebra", "apple", "fig", "\xC3\xA9t\xC3\xA9"}));

  // Integers of another type or signedness compare by value: -1 is not the
  // largest u64.
  Map m = squares(10);
  // This key is what -1 would turn into if it were converted to u64, so the next lookup would
  // wrongly hit if the comparison converted first.
  m.insert(~u64{0}, 1);
  EXPECT_TRUE(m.get(-1).is_none());
  EXPECT_EQ(m.get(3).cloned(), vesh::Some(u64{9}));
  // -5 lies below every u64, so the lower bound is the first entry, key 0.
  EXPECT_EQ(m.lower_bound(i64{-5})->first, 0u);

  // Keys need not be text: byte vectors (as platform strings will be) order
  // byte by byte.
  BTreeMap<Vec<vesh::u8>, int> bytes;
  bytes.insert(Vec<vesh::u8>{0xFF}, 1);
  bytes.insert(Vec<vesh::u8>{0x00, 0x01}, 2);
  bytes.insert(Vec<vesh::u8>{}, 3);
  std::vector<int> values;
  for (auto [k, v] : bytes) values.push_back(v);
  // The empty vector is a prefix of every other and sorts first, then 0x00 0x01, then 0xFF. This
  // is the reverse of the order of insertion.
  EXPECT_EQ(values, (std::vector<int>{3, 2, 1}));
}

TEST(BTreeMap, PlatformStringsKeyTheMapByteWise) {
  using nusk::ffi::OsStr;
  using nusk::ffi::OsString;
  // Bytes that are not UTF-8 order by their values, as any other bytes.
  const vesh::u8 latin1[] = {'c', 0xE9};  // "cé" in Latin-1
  BTreeMap<OsString, int> env;
  env.insert(OsString("PATH"), 1);
  env.insert(OsString(OsStr::from_bytes(latin1)), 2);
  env.insert(OsString("HOME"), 3);
  env.insert(OsString("c"), 4);
  EXPECT_EQ(env.get(OsStr("PATH")).cloned(), vesh::Some(1));
  EXPECT_EQ(env.get(OsStr::from_bytes(latin1)).cloned(), vesh::Some(2));
  std::vector<int> order;
  for (auto [k, v] : env) order.push_back(v);
  // By first byte, H (0x48) comes before P (0x50) and P before c (0x63). The lone "c" is a prefix
  // of the Latin-1 key, so 4 comes before 2.
  EXPECT_EQ(order, (std::vector<int>{3, 1, 4, 2}));
  EXPECT_EQ(env.remove(OsStr("HOME")), vesh::Some(3));
}

TEST(BTreeMap, EntriesFillOrChangeOnePlace) {
  BTreeMap<String, int> counts;
  // or_insert returns a reference to the value whether it was found or just made, so += 1 counts
  // both cases: "a" occurs three times and ends at 3.
  for (str w : {str("a"), str("b"), str("a"), str("c"), str("a")}) counts.entry(String(w)).or_insert(0) += 1;
  EXPECT_EQ(pilv::fmt::format("{:?}"_f, counts), "{\"a\": 3, \"b\": 1, \"c\": 1}");

  // Counts the calls of the maker. "a" is present and must not call it, "d" is absent and must,
  // which leaves the count at 1.
  int made = 0;
  auto make = [&] {
    ++made;
    return 10;
  };
  EXPECT_EQ(counts.entry(String("a")).or_insert_with(make), 3);
  EXPECT_EQ(counts.entry(String("d")).or_insert_with(make), 10);
  EXPECT_EQ(made, 1);
  // The maker receives the key that is about to be stored; "ee" has two bytes, so the value is 2.
  EXPECT_EQ(counts.entry(String("ee")).or_insert_with_key([](const String& k) { return int(k.len()); }), 2);
  EXPECT_EQ(counts.entry(String("f")).or_default(), 0);
  // "a" is present, so its 3 becomes 30 and the -1 is not used.
  counts.entry(String("a")).and_modify([](int& v) { v *= 10; }).or_insert(-1);
  // "g" is absent, so and_modify does nothing and -1 goes in as it is, not multiplied by 10.
  counts.entry(String("g")).and_modify([](int& v) { v *= 10; }).or_insert(-1);
  EXPECT_EQ(*counts.get(str("a")), 30);
  EXPECT_EQ(*counts.get(str("g")), -1);

  auto e = counts.entry(String("b"));
  ASSERT_TRUE(e.is_occupied());
  EXPECT_TRUE(e.vacant().is_none());
  auto occupied = e.occupied();
  EXPECT_EQ(text(occupied->key()), "b");
  EXPECT_EQ(occupied->insert(5), 1);
  EXPECT_EQ(occupied->remove(), 5);
  EXPECT_FALSE(counts.contains_key(str("b")));
  // remove has used the entry up. A later access through the same handle must panic, as there is
  // no longer an entry for it to refer to.
  EXPECT_EQ(panic_message([&] { (void)occupied->get(); }), "entry already used");

  auto v = counts.entry(String("h"));
  ASSERT_TRUE(v.is_vacant());
  EXPECT_EQ(text(v.key()), "h");
  // insert on a vacant entry returns a reference to the new value, so 8 goes in and becomes 9 in
  // the map.
  v.vacant()->insert(8) += 1;
  EXPECT_EQ(*counts.get(str("h")), 9);
  // The first insert used up the place this entry stood for, so a second one through the same
  // handle panics and the 9 above is not overwritten.
  EXPECT_EQ(panic_message([&] { v.vacant()->insert(1); }), "entry already used");
  EXPECT_EQ(btree_test::check(counts), "");

  // The first entry of an empty map makes its root.
  Map empty;
  empty.entry(4).or_insert(16);
  EXPECT_EQ(keys_of(empty), std::vector<u64>{4});
}

TEST(BTreeMap, RangesBetweenBounds) {
  Map m;
  for (u64 k = 0; k < 200; k += 2) m.insert(k, k);  // even keys 0..198
  struct Case {
    Bound<u64> lo, hi;
    // The expected keys are count even numbers starting at first. Excluded(10) to Included(20)
    // gives 12, 14, 16, 18, 20, hence 12 and 5. With a count of 0, first has no effect.
    u64 first, count;
  } cases[] = {
      {Included(10), Included(20), 10, 6}, {Included(10), Excluded(20), 10, 5}, {Excluded(10), Included(20), 12, 5},
      {Excluded(10), Excluded(20), 12, 4}, {Included(11), Included(19), 12, 4}, {Excluded(11), Excluded(19), 12, 4},
      {Unbounded, Excluded(6), 0, 3},      {Excluded(190), Unbounded, 192, 4}, {Unbounded, Unbounded, 0, 100},
      {Included(10), Excluded(10), 0, 0},  {Excluded(10), Included(10), 0, 0}, {Included(11), Included(11), 0, 0},
      {Included(500), Unbounded, 0, 0},    {Unbounded, Excluded(0), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(text(pilv::fmt::format("{:?}..{:?}"_f, c.lo, c.hi)));
    std::vector<u64> got;
    for (auto [k, v] : m.range(c.lo, c.hi)) got.push_back(k);
    std::vector<u64> want;
    for (u64 i = 0; i < c.count; ++i) want.push_back(c.first + 2 * i);
    EXPECT_EQ(got, want);
    std::vector<u64> back;
    // A second range is drained from the back alone. Each key goes in at the front of the vector,
    // so the result is ascending again and can be compared with the same want.
    auto r = m.range(c.lo, c.hi);
    while (auto e = r.next_back()) back.insert(back.begin(), e->first);
    EXPECT_EQ(back, want);
  }
  // The values of a map that is not const may be changed through a range.
  for (auto [k, v] : m.range_mut(Included(0), Excluded(4))) v = 1000 + k;
  // range on a map that is not const also allows writing. Key 8 is excluded, so 4 and 6 are the
  // keys changed here.
  for (auto [k, v] : m.range(Included(4), Excluded(8))) v = 2000 + k;
  EXPECT_EQ(*m.get(2), 1002u);
  EXPECT_EQ(*m.get(6), 2006u);
  // Through a const map the same call must yield values that cannot be changed.
  static_assert(std::is_same_v<decltype(std::as_const(m).range(Unbounded, Unbounded).next()->second), const u64&>);

  EXPECT_EQ(panic_message([&] { (void)m.range(Included(5), Included(4)); }),
            "range start is greater than range end in BTreeMap");
  // Equal bounds panic only when both are excluded. The table above holds the other pairings at
  // one key, which are valid and merely select by the usual rule.
  EXPECT_EQ(panic_message([&] { (void)m.range(Excluded(5), Excluded(5)); }),
            "range start and end are equal and excluded in BTreeMap");
  // The bounds are checked even when there is no tree to search, so a wrong range does not go
  // unnoticed on an empty map.
  Map empty;
  EXPECT_EQ(panic_message([&] { (void)empty.range(Included(5), Included(4)); }),
            "range start is greater than range end in BTreeMap");
}

TEST(BTreeMap, WalksInBothDirections) {
  Map m = squares(1000);
  // Cursors step both ways, across leaves and internal nodes.
  std::vector<u64> backwards;
  // The end cursor refers to no entry, so it is stepped back before it is read. The loop stops on
  // reaching begin, which must not be stepped back.
  for (auto it = m.end(); it != m.begin();) backwards.push_back((--it)->first);
  std::reverse(backwards.begin(), backwards.end());
  EXPECT_EQ(backwards, iota(0, 1000));
  EXPECT_EQ(std::prev(m.end())->first, 999u);
  const std::string before_first = "cursor stepped back before the first entry of a BTreeMap";
  EXPECT_EQ(panic_message([&] { (void)std::prev(m.begin()); }), before_first);
  Map empty;
  EXPECT_EQ(panic_message([&] { (void)std::prev(empty.end()); }), before_first);
  EXPECT_EQ(std::next(m.begin(), 500)->first, 500u);
  std::vector<u64> reversed;
  // std::reverse_iterator steps back a temporary copy of the cursor for each read, so an entry
  // must stay readable after that copy is gone.
  for (auto r = std::make_reverse_iterator(m.end()); r != std::make_reverse_iterator(m.begin()); ++r)
    reversed.push_back(r->first);
  EXPECT_EQ(reversed.front(), 999u);
  EXPECT_EQ(reversed.size(), 1000u);

  // An iterator knows its length and may be taken from both ends.
  auto it = m.iter();
  EXPECT_EQ(it.len(), 1000u);
  EXPECT_EQ(it.next()->first, 0u);
  EXPECT_EQ(it.next_back()->first, 999u);
  EXPECT_EQ(it.len(), 998u);
  // Both ends draw on one remaining length: 333 calls take from the front and 665 from the back,
  // together the 998 entries left. Each call must yield one, and afterwards both ends are
  // exhausted.
  for (int i = 0; i < 998; ++i) ASSERT_TRUE((i % 3 == 0 ? it.next() : it.next_back()).is_some());
  EXPECT_TRUE(it.next().is_none());
  EXPECT_TRUE(it.next_back().is_none());

  // Bindings by value name the map's own values.
  for (auto [k, v] : m) v = k + 1;
  for (auto&& [k, v] : m) v += 1;
  // The two loops wrote k + 1 and then added 1, so key 10 holds 12. A binding that copied the
  // values would have left 100.
  EXPECT_EQ(*m.get(10), 12u);
  u64 sum = 0;
  for (u64 v : m.values()) sum += v;
  // Each value is now k + 2. The k + 1 parts sum to 1000 * 1001 / 2 = 500500, and the extra 1 per
  // entry adds 1000.
  EXPECT_EQ(sum, 1000u * 1001u / 2 + 1000u);
  for (u64& v : m.values_mut()) v = 0;
  EXPECT_EQ(*m.get(999), 0u);
  std::vector<u64> keys;
  auto ks = m.keys();
  while (auto k = ks.next_back()) keys.push_back(*k);
  EXPECT_EQ(keys.size(), 1000u);
  EXPECT_EQ(keys.front(), 999u);

  const Map& view = m;
  static_assert(std::is_same_v<decltype((*view.begin()).second), const u64&>);
  static_assert(std::bidirectional_iterator<Map::iterator> && std::bidirectional_iterator<Map::const_iterator>);
  static_assert(std::ranges::bidirectional_range<Map> && std::ranges::bidirectional_range<const Map>);
  // A mutable cursor converts to a const one, and the result compares equal to a cursor taken from
  // the const view.
  Map::const_iterator c = m.begin();
  EXPECT_TRUE(c == view.begin());
}

TEST(BTreeMap, StandardAlgorithmsAndGenericCode) {
  Map m = squares(100);
  auto found = std::find_if(m.begin(), m.end(), [](auto e) { return e.second > 2000; });
  // 44 squared is 1936 and 45 squared is 2025, so 45 is the first key whose value exceeds 2000.
  EXPECT_EQ(found->first, 45u);
  EXPECT_EQ(std::count_if(m.cbegin(), m.cend(), [](auto e) { return e.first % 10 == 0; }), 10);
  EXPECT_EQ(std::ranges::distance(m), 100);
  EXPECT_EQ(std::ranges::count_if(m, [](auto e) { return e.first % 2 == 0; }), 50);
  // The projection compares entries by value alone. Squares grow with their keys, so the largest
  // belongs to 99.
  EXPECT_EQ(std::ranges::max_element(m, {}, [](auto e) { return e.second; })->first, 99u);
  auto total = [](const auto& any_map) {
    u64 t = 0;
    for (const auto& [k, v] : any_map) t += v;
    return t;
  };
  EXPECT_EQ(total(m), total(std::map<u64, u64>(m.begin(), m.end())));
}

TEST(BTreeMap, ConsumingWalkHandsOutEntriesByValue) {
  BTreeMap<int, String> m;
  for (int k = 0; k < 100; ++k) m.insert(k, pilv::fmt::format("v{}"_f, k));
  auto it = std::move(m).into_iter();
  // The entries belong to the iterator from here on, so the map is already empty before the first
  // one is taken.
  EXPECT_TRUE(m.is_empty());
  EXPECT_EQ(it.len(), 100u);
  auto first = it.next();
  EXPECT_EQ(first->first, 0);
  EXPECT_EQ(text(first->second), "v0");
  EXPECT_EQ(it.next_back()->first, 99);
  std::vector<int> rest;
  for (auto&& [k, v] : it) {
    String taken = std::move(v);
    EXPECT_EQ(text(taken), "v" + std::to_string(k));
    rest.push_back(k);
    if (k == 60) break;  // the rest is dropped with the iterator
  }
  // Keys 0 and 99 were taken by hand before the loop, which then ran from 1 to 60 inclusive.
  EXPECT_EQ(rest.size(), 60u);
  // The moved-from map is empty and usable.
  m.insert(1, String("again"));
  EXPECT_EQ(m.len(), 1u);
}

TEST(BTreeMap, RetainKeepsWhatThePredicateAccepts) {
  Map m = squares(500);
  std::vector<u64> seen;
  m.retain([&](const u64& k, u64& v) {
    seen.push_back(k);
    v += 1;
    return k % 3 == 0;
  });
  // The predicate sees each key once and in ascending order, even though entries are being removed
  // during the walk.
  EXPECT_EQ(seen, iota(0, 500));
  EXPECT_EQ(m.len(), 167u);
  // A change made by the predicate stays in the entries it keeps: 9 * 9 + 1 is 82.
  EXPECT_EQ(*m.get(9), 82u);
  EXPECT_FALSE(m.contains_key(10));
  EXPECT_EQ(btree_test::check(m), "");
  m.retain([](const u64&, u64&) { return false; });
  EXPECT_TRUE(m.is_empty());
  EXPECT_EQ(btree_test::check(m), "");
}

TEST(BTreeMap, AppendMovesEveryEntryOver) {
  Map a = squares(300);
  Map b;
  for (u64 k = 250; k < 600; ++k) b.insert(k, 1);
  a.append(b);
  EXPECT_TRUE(b.is_empty());
  // b brought 350 keys, of which 250 to 299 were already in a: 300 + 350 - 50 = 600.
  EXPECT_EQ(a.len(), 600u);
  EXPECT_EQ(*a.get(260), 1u);  // the appended value replaces
  EXPECT_EQ(*a.get(20), 400u);
  EXPECT_EQ(btree_test::check(a), "");
  Map empty;
  empty.append(a);
  EXPECT_EQ(empty.len(), 600u);
  EXPECT_TRUE(a.is_empty());
  // Source and target are the same map here. Nothing may be lost or doubled.
  empty.append(empty);
  EXPECT_EQ(empty.len(), 600u);
}

TEST(BTreeMap, SplitOffCutsAtAKey) {
  // Trees of one to four levels, cut before, inside and after their keys.
  for (u64 n : {1u, 11u, 12u, 100u, 1000u, 20000u}) {
    for (u64 at : {u64{0}, u64{1}, n / 3, n / 2 + 1, n - 1, n, n + 5}) {
      SCOPED_TRACE(std::to_string(n) + " keys split at " + std::to_string(at));
      Map left;
      for (u64 k = 0; k < n; ++k) left.insert(k * 2, k);  // even keys; odd cut points miss
      Map right = left.split_off(at);
      // Counts the even keys below the cut, which stay on the left. For at = 7 that is 0, 2, 4, 6,
      // so 4; for at = 8 it is also 4, since the cut key itself goes right. The min applies when
      // the cut lies past the last key.
      u64 cut = std::min((at + 1) / 2, n);
      EXPECT_EQ(left.len(), cut);
      EXPECT_EQ(right.len(), n - cut);
      EXPECT_EQ(btree_test::check(left), "");
      EXPECT_EQ(btree_test::check(right), "");
      if (cut > 0) {
        EXPECT_EQ(left.last_key_value()->first, (cut - 1) * 2);
      }
      if (cut < n) {
        EXPECT_EQ(right.first_key_value()->first, cut * 2);
      }
      // Every key on the right is greater than those on the left, so joining them must restore the
      // full count.
      left.append(right);
      EXPECT_EQ(left.len(), n);
    }
  }
}

TEST(BTreeMap, DebugFormsAMap) {
  BTreeMap<int, str> m;
  EXPECT_EQ(pilv::fmt::format("{:?}"_f, m), "{}");
  m.insert(2, "two");
  m.insert(1, "one");
  EXPECT_EQ(pilv::fmt::format("{:?}"_f, m), "{1: \"one\", 2: \"two\"}");
  EXPECT_EQ(pilv::fmt::format("{:#?}"_f, m), "{\n    1: \"one\",\n    2: \"two\",\n}");
}

TEST(BTreeMap, MapsCompareEntryByEntry) {
  auto make = [](std::initializer_list<std::pair<int, int>> entries) { return BTreeMap<int, int>(entries); };
  struct Case {
    BTreeMap<int, int> a, b;
    std::strong_ordering order;
  } cases[] = {
      {make({}), make({}), std::strong_ordering::equal},
      {make({{1, 1}, {2, 2}}), make({{2, 2}, {1, 1}}), std::strong_ordering::equal},
      {make({{1, 1}}), make({{1, 1}, {2, 2}}), std::strong_ordering::less},
      {make({{1, 1}, {3, 0}}), make({{1, 1}, {2, 9}}), std::strong_ordering::greater},
      {make({{1, 1}}), make({{1, 2}}), std::strong_ordering::less},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.a <=> c.b, c.order);
    // Equality must agree with the ordering in every case. In the fourth case key 3 against 2
    // decides before the values 0 and 9 are looked at.
    EXPECT_EQ(c.a == c.b, c.order == std::strong_ordering::equal);
  }
  // A later equal key in a list replaces the value.
  EXPECT_EQ(make({{1, 1}, {1, 5}}), make({{1, 5}}));
}

TEST(BTreeMap, CopiesAreDeepAndMovesTakeTheTree) {
  BTreeMap<u64, String> a;
  for (u64 k = 0; k < 2000; ++k) a.insert(k, pilv::fmt::format("{}"_f, k));
  BTreeMap<u64, String> b = a;
  EXPECT_EQ(btree_test::check(b), "");
  EXPECT_TRUE(a == b);
  // The strings must have been copied with the tree: a change to b's value may not show in a.
  b.get_mut(5)->push_str("!");
  EXPECT_EQ(text(*a.get(5)), "5");
  EXPECT_FALSE(a == b);
  b = a;
  EXPECT_TRUE(a == b);
  b = a.clone();
  BTreeMap<u64, String> c = std::move(b);
  EXPECT_TRUE(b.is_empty());
  EXPECT_EQ(c.len(), 2000u);
  auto it = c.begin();
  BTreeMap<u64, String> d(std::move(c));
  EXPECT_EQ(it->first, 0u);  // a cursor survives a move of its map
  // b was emptied by an earlier move, so this also shows that a moved-from map can be assigned to.
  b = std::move(d);
  EXPECT_EQ(b.len(), 2000u);
  b.clear();
  EXPECT_TRUE(b.is_empty());
  EXPECT_EQ(btree_test::shape(b), "no root");
  // Copying an empty map allocates nothing.
  BTreeMap<u64, String> e = b;
  EXPECT_EQ(btree_test::shape(e), "no root");
}

TEST(BTreeMap, ACustomOrder) {
  struct Descending {
    bool operator()(int a, int b) const { return a > b; }
  };
  BTreeMap<int, int, Descending> m;
  for (int k = 0; k < 50; ++k) m.insert(k, k);
  EXPECT_EQ(m.first_key_value()->first, 49);
  // In this order 10 comes before 5, so the range is not reversed and does not panic. It covers
  // 10, 9, 8, 7, 6.
  EXPECT_EQ(m.range(Included(10), Excluded(5)).next()->first, 10);
  // Without a transparent order, lookups convert their argument to the key.
  EXPECT_EQ(m.get(short{7}).cloned(), vesh::Some(int{7}));
  EXPECT_EQ(btree_test::check(m), "");
}
