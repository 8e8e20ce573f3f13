/*
 * Checks the hash map against a reference container and with keys built to misbehave. The model
 * runs apply random operations to both containers one at a time and compare the answers, first
 * with a well-spread hasher and then with hashers that force collisions. Other tests use key types
 * that count their live objects, throw at a chosen call or panic on one value, and then check that
 * the map still holds what it should. The counters are static and must be back at zero once the
 * maps using them are emptied or destroyed. A throwing key must be disarmed before its map is
 * inspected.
 */
#include "pilv/collections/hash_map.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "nusk/panic.hpp"
#include "pilv/boxed.hpp"
#include "pilv/string.hpp"
#include "render.hpp"
#include "vesh/fmt/format_args.hpp"
#include "vesh/fmt/format_string.hpp"
#include "vesh/hash/sip.hpp"

using namespace vesh::literals;
using pilv::String;
using pilv::collections::HashMap;
using vesh::u64;
using vesh::usize;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(NDEBUG)
// Sanitizer builds and builds with assertions run each step more slowly, so they take a twentieth
// of the steps.
constexpr int kModelOps = 20000;
#else
constexpr int kModelOps = 400000;
#endif

using Sip = vesh::hash::BuildHasherDefault<vesh::hash::sip::SipHasher13>;

// Hashers that collide on purpose. The table's bucket comes from the low
// bits of the hash and the control byte from the top seven.
struct LowBitsCollide {  // every key starts at the same bucket
  u64 h = 0;
  void write(vesh::Slice<const vesh::u8> b) {
    for (vesh::u8 x : b) h = h * 31 + x;
  }
  // The shift clears the low 20 bits, so keys share a starting bucket in any table of up to 2^20
  // buckets, while the top bits still differ between keys.
  u64 finish() const { return (h * 0x9E3779B97F4A7C15ull) << 20; }
};
struct TopBitsCollide {  // every key has the same control byte
  u64 h = 0;
  void write(vesh::Slice<const vesh::u8> b) {
    for (vesh::u8 x : b) h = h * 31 + x;
  }
  // The shift clears the top eight bits, which include the seven behind the control byte. The low
  // bits still vary, so keys start at different buckets but the control byte can't tell them
  // apart.
  u64 finish() const { return (h * 0x9E3779B97F4A7C15ull) >> 8; }
};
struct AllCollide {  // one hash for everything
  void write(vesh::Slice<const vesh::u8>) {}
  // With one hash for all keys, only == separates them, and a lookup may have to compare against
  // many entries.
  u64 finish() const { return 0x1234; }
};

template <class S>
using Map = HashMap<u64, u64, S>;

// Equal lengths alone would miss an entry visited twice while another is skipped. Collecting the
// visited keys in a second container exposes the repeat, and the final comparison exposes the gap.
template <class S>
void expect_same_contents(const Map<S>& map, const std::unordered_map<u64, u64>& model) {
  ASSERT_EQ(map.len(), model.size());
  std::unordered_map<u64, u64> seen;
  for (const auto& [k, v] : map) EXPECT_TRUE(seen.emplace(k, v).second) << "key " << k << " visited twice";
  EXPECT_EQ(seen, model);
}

// Random operations on the map and on std::unordered_map side by side;
// every answer must agree. Keys come from a small range, so operations hit
// existing keys often and removals leave tombstones among live entries.
template <class S>
void run_model(u64 key_range, int ops, unsigned seed) {
  Map<S> map;
  std::unordered_map<u64, u64> model;
  // A fixed seed makes a failing run repeat with the same operations.
  std::mt19937_64 rng(seed);
  for (int i = 0; i < ops; ++i) {
    u64 k = rng() % key_range;
    u64 v = rng();
    // Of the 16 equally likely draws, five insert, three remove, three look up and two go through
    // entry. Cases 13 to 15 draw again, so that bulk operations stay rare: a clear comes about
    // once in 16 * 512 = 8192 steps, which leaves the map time to fill.
    switch (rng() % 16) {
      case 0: case 1: case 2: case 3: case 4: {
        auto old = map.insert(k, v);
        auto it = model.find(k);
        ASSERT_EQ(old.is_some(), it != model.end());
        if (old.is_some()) {
          // The model is updated only after this check, so it still holds the value that insert
          // should have replaced.
          ASSERT_EQ(*old, it->second);
        }
        model[k] = v;
        break;
      }
      case 5: case 6: case 7: {
        auto got = map.remove(k);
        auto it = model.find(k);
        ASSERT_EQ(got.is_some(), it != model.end());
        if (it != model.end()) {
          ASSERT_EQ(*got, it->second);
          model.erase(it);
        }
        break;
      }
      case 8: case 9: case 10: {
        auto got = map.get(k);
        auto it = model.find(k);
        ASSERT_EQ(got.is_some(), it != model.end());
        if (got.is_some()) {
          ASSERT_EQ(*got, it->second);
        }
        ASSERT_EQ(map.contains_key(k), it != model.end());
        break;
      }
      case 11: case 12: {
        // A present key gets its value plus one and ignores v; an absent key stores v unchanged. A
        // stored 7 becomes 8 whatever v is. The emplace below mirrors both outcomes.
        map.entry(k).and_modify([](u64& x) { x += 1; }).or_insert(v);
        auto [it, fresh] = model.emplace(k, v);
        if (!fresh) it->second += 1;
        break;
      }
      case 13:
        if (rng() % 64 == 0) {
          map.retain([](const u64& key, u64&) { return key % 3 != 0; });
          // The condition is the opposite of the one above, because retain names what stays and
          // erase_if what goes.
          std::erase_if(model, [](const auto& kv) { return kv.first % 3 == 0; });
        }
        break;
      case 14:
        // Each line draws for itself, so one step can do both. Neither may change the contents, so
        // the model is left alone.
        if (rng() % 32 == 0) map.shrink_to_fit();
        if (rng() % 32 == 0) map.reserve(rng() % 100);
        break;
      default:
        if (rng() % 512 == 0) {
          map.clear();
          model.clear();
        }
        break;
    }
    ASSERT_EQ(map.len(), model.size());
    ASSERT_LE(map.len(), map.capacity());
  }
  expect_same_contents(map, model);
}

// Counts the live objects of a type, so a test sees each one destroyed
// exactly once.
struct Tracked {
  // Each constructor adds one, moves included, since a moved-from object must still be destroyed.
  // Assignment creates nothing and leaves the count as it is. A leak ends above zero and a double
  // destruction below it.
  static inline int live = 0;
  u64 value;
  explicit Tracked(u64 v) : value(v) { ++live; }
  Tracked(const Tracked& o) : value(o.value) { ++live; }
  Tracked(Tracked&& o) noexcept : value(o.value) { ++live; }
  Tracked& operator=(const Tracked&) = default;
  Tracked& operator=(Tracked&&) = default;
  ~Tracked() { --live; }
  friend bool operator==(const Tracked& a, const Tracked& b) { return a.value == b.value; }
  template <class H>
  void hash(H& state) const noexcept(vesh::hash::NothrowHasher<H>) {
    vesh::hash::Hash<u64>::hash(value, state);
  }
};

// A key whose hash, comparison or copy fails on demand: after `countdown`
// more calls of the chosen kind it throws a C++ exception.
struct Faulty {
  enum Kind { Hash, Equal, Copy };
  static inline Kind kind = Hash;
  static inline int countdown = -1;
  static inline int live = 0;
  // Calls of other kinds don't use up the countdown. With 2, two calls of the chosen kind pass and
  // the third throws, leaving -1, which switches the fault off. So an armed fault fires at most
  // once.
  static void tick(Kind k) {
    if (kind == k && countdown >= 0 && countdown-- == 0) throw std::runtime_error("faulty");
  }
  u64 value;
  explicit Faulty(u64 v) : value(v) { ++live; }
  Faulty(const Faulty& o) : value(o.value) {
    // The tick comes before the count goes up: a constructor that throws leaves no object, so no
    // destructor would take the count back down.
    tick(Copy);
    ++live;
  }
  // A move that may throw: growth must copy instead.
  Faulty(Faulty&& o) : value(o.value) {
    tick(Copy);
    ++live;
  }
  Faulty& operator=(const Faulty&) = default;
  ~Faulty() { --live; }
  friend bool operator==(const Faulty& a, const Faulty& b) {
    tick(Equal);
    return a.value == b.value;
  }
  template <class H>
  void hash(H& state) const {
    tick(Hash);
    vesh::hash::Hash<u64>::hash(value, state);
  }
};

// A key whose hash panics for the value 99.
struct Panicky {
  u64 value;
  friend bool operator==(const Panicky&, const Panicky&) = default;
  template <class H>
  void hash(H& state) const {
    if (value == 99) vesh::panicking::panic("bad key");
    vesh::hash::Hash<u64>::hash(value, state);
  }
};

}  // namespace

TEST(HashMapModel, AgreesWithUnorderedMapUnderRandomOperations) {
  run_model<Sip>(2000, kModelOps, 1);
  run_model<Sip>(30, kModelOps, 2);  // a small table, mostly hits
}

TEST(HashMapModel, AgreesWithUnorderedMapWithCollidingHashes) {
  run_model<vesh::hash::BuildHasherDefault<LowBitsCollide>>(600, kModelOps / 2, 3);
  run_model<vesh::hash::BuildHasherDefault<TopBitsCollide>>(600, kModelOps / 2, 4);
  // Lookups here can walk through most of the stored keys, so the key range and the number of
  // steps are kept small.
  run_model<vesh::hash::BuildHasherDefault<AllCollide>>(100, kModelOps / 10, 5);
}

TEST(HashMap, EmptyMapsAllocateNothingAndCapacityHolds) {
  Map<Sip> empty;
  EXPECT_EQ(empty.capacity(), 0u);
  EXPECT_TRUE(empty.get(1).is_none());
  EXPECT_TRUE(empty.remove(1).is_none());
  EXPECT_TRUE(empty.begin() == empty.end());

  auto m = Map<Sip>::with_capacity(100);
  usize cap = m.capacity();
  ASSERT_GE(cap, 100u);
  // The capacity may exceed the 100 asked for, so the loop fills up to what the map reports.
  for (u64 i = 0; i < cap; ++i) m.insert(i, i);
  EXPECT_EQ(m.capacity(), cap) << "filling what was reserved must not grow";
  // Keys 0 to 9 stay, so the shrunken table must still have room for ten.
  for (u64 i = 10; i < cap; ++i) m.remove(i);
  m.shrink_to_fit();
  EXPECT_LT(m.capacity(), cap);
  EXPECT_GE(m.capacity(), 10u);
  for (u64 i = 0; i < 10; ++i) EXPECT_EQ(m.get(i).cloned(), vesh::Some(i));
  m.clear();
  m.shrink_to_fit();
  EXPECT_EQ(m.capacity(), 0u);
}

TEST(HashMap, AReservationBeyondAnyTablePanics) {
  Map<Sip> m{{1, 1}};
  nusk::panic::Hook previous = nusk::panic::take_hook();
  nusk::panic::set_hook([](const vesh::panic::PanicInfo&) {});
  // The map holds one entry, so adding USIZE_MAX would wrap the count round to 0. An entry takes
  // at least 16 bytes, so 2^62 of them need 2^66 bytes, more than a 64-bit size can express.
  for (usize additional : {vesh::USIZE_MAX, vesh::USIZE_MAX / 2, usize{1} << 62}) {
    SCOPED_TRACE(additional);
    auto r = nusk::panic::catch_unwind([&] {
      m.reserve(additional);
      return 0;
    });
    ASSERT_TRUE(r.is_err());
    pilv::AnyBox payload = std::move(r).unwrap_err();
    EXPECT_EQ(nusk::panic::payload_as_str(payload.as_ref()), vesh::Some(vesh::str("capacity overflow")));
  }
  nusk::panic::set_hook(std::move(previous));
  EXPECT_EQ(m.get(1).cloned(), vesh::Some(u64{1}));
}

TEST(HashMap, StringKeysAreFoundByAnyTextForm) {
  HashMap<String, int, Sip> m{{String("one"), 1}, {String("two"), 2}};
  EXPECT_EQ(m.get("one").cloned(), vesh::Some(1));
  EXPECT_EQ(m.get(vesh::str("two")).cloned(), vesh::Some(2));
  EXPECT_EQ(m.get(String("two")).cloned(), vesh::Some(2));
  EXPECT_FALSE(m.contains_key("three"));
  m.get_mut("one").unwrap() = 10;
  EXPECT_EQ(m.remove("one"), vesh::Some(10));
  auto kv = m.get_key_value("two").unwrap();
  EXPECT_EQ(kv.key(), "two");
  // Integer keys take any integer convertible to them.
  Map<Sip> ints{{3, 30}};
  EXPECT_EQ(ints.get(3).cloned(), vesh::Some(u64{30}));
  // Vectors are found by slices.
  HashMap<pilv::Vec<int>, int, Sip> by_vec;
  by_vec.insert(pilv::Vec<int>{1, 2}, 12);
  const int key[] = {1, 2};
  EXPECT_EQ(by_vec.get(vesh::Slice<const int>(key)).cloned(), vesh::Some(12));
}

TEST(HashMap, InsertKeepsTheStoredKeyAndReturnsTheOldValue) {
  HashMap<String, String, Sip> m;
  EXPECT_TRUE(m.insert(String("k"), String("a")).is_none());
  EXPECT_EQ(m.insert(String("k"), String("b")), vesh::Some(String("a")));
  EXPECT_EQ(m.len(), 1u);
  EXPECT_EQ(*m.get("k"), "b");
}

TEST(HashMap, EntryFillsOrChangesInOneLookup) {
  HashMap<String, int, Sip> m;
  int made = 0;
  auto make = [&] {
    ++made;
    return 5;
  };
  EXPECT_EQ(m.entry(String("a")).or_insert_with(make), 5);
  EXPECT_EQ(m.entry(String("a")).or_insert_with(make), 5);
  EXPECT_EQ(made, 1) << "an occupied entry does not make a value";
  // The stored 5 is doubled to 10 and the 0 is ignored. For the absent "b" below, the doubling is
  // skipped and the 1 is stored as given.
  m.entry(String("a")).and_modify([](int& n) { n *= 2; }).or_insert(0);
  EXPECT_EQ(*m.get("a"), 10);
  m.entry(String("b")).and_modify([](int& n) { n *= 2; }).or_insert(1);
  EXPECT_EQ(*m.get("b"), 1);
  EXPECT_EQ(m.entry(String("c")).or_default(), 0);
  EXPECT_EQ(m.entry(String("d")).or_insert_with_key([](const String& k) { return int(k.len()); }), 1);
  auto e = m.entry(String("a"));
  EXPECT_TRUE(e.is_occupied());
  EXPECT_EQ(e.key(), "a");
  m.entry(String("e")).or_insert(0) += 7;
  EXPECT_EQ(*m.get("e"), 7);
}

TEST(HashMap, EveryValueIsDestroyedExactlyOnce) {
  ASSERT_EQ(Tracked::live, 0);
  {
    HashMap<Tracked, Tracked, Sip> m;
    for (u64 i = 0; i < 500; ++i) m.insert(Tracked(i), Tracked(i * 2));  // grows many times
    for (u64 i = 0; i < 500; i += 2) EXPECT_TRUE(m.remove(Tracked(i)).is_some());
    // Key 1 is already present, so the surplus key and the replaced value must both be destroyed.
    m.insert(Tracked(1), Tracked(0));                                     // overwrite
    auto copy = m;
    auto moved = std::move(copy);
    m.retain([](const Tracked& k, Tracked&) { return k.value % 3 != 0; });
    m.shrink_to_fit();
    {
      auto d = moved.drain();
      // The map holds 250 entries, the odd keys. Ten are taken out here, which leaves 240 for the
      // drain's destructor.
      for (int i = 0; i < 10; ++i) EXPECT_TRUE(d.next().is_some());
    }  // the rest destroyed here
    EXPECT_TRUE(moved.is_empty());
    EXPECT_GT(moved.capacity(), 0u);
    m.clear();
    // The drained map is empty too, so a nonzero count here means that an object outlived its
    // removal. The refill that follows gives the map's own destructor something to destroy.
    EXPECT_EQ(Tracked::live, 0);
    for (u64 i = 0; i < 50; ++i) m.insert(Tracked(i), Tracked(i));
  }
  EXPECT_EQ(Tracked::live, 0);
}

TEST(HashMap, MoveOnlyKeysAndValues) {
  HashMap<u64, std::unique_ptr<int>, Sip> owners;
  for (u64 i = 0; i < 100; ++i) owners.insert(i, std::make_unique<int>(int(i)));
  EXPECT_EQ(**owners.get(42), 42);
  std::unique_ptr<int> taken = std::move(owners.remove(7)).unwrap();
  EXPECT_EQ(*taken, 7);
  int sum = 0;
  for (auto&& [k, v] : owners.drain()) sum += *v;
  // 0 to 99 add up to 4950, less the 7 removed above.
  EXPECT_EQ(sum, 99 * 100 / 2 - 7);
}

// A hash, an == or a copy that throws, at every point of a run: the map
// stays usable, agrees with a model of what succeeded, and leaks nothing.
TEST(HashMap, AThrowingHashEqualityOrCopyLeavesAValidMap) {
  for (Faulty::Kind kind : {Faulty::Hash, Faulty::Equal, Faulty::Copy}) {
    for (int fail_at = 0; fail_at < 300; fail_at += 7) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << ", failing call " << fail_at);
      {
        HashMap<Faulty, u64, Sip> m;
        std::map<u64, u64> model;
        Faulty::kind = kind;
        Faulty::countdown = fail_at;
        // 60 steps over 40 keys give first inserts and then overwrites of keys 0 to 19, so the
        // fault can strike in either. A key among those that failed the first time gets a second
        // try.
        for (u64 i = 0; i < 60; ++i) {
          try {
            m.insert(Faulty(i % 40), i);
            // Reached only when insert returned, so the model expects a failed insert to have
            // changed nothing.
            model[i % 40] = i;
          } catch (const std::runtime_error&) {
          }
        }
        // The lookups below hash and compare as well, so a fault still pending would go off inside
        // the checks.
        Faulty::countdown = -1;
        ASSERT_EQ(m.len(), model.size());
        for (const auto& [k, v] : model) EXPECT_EQ(m.get(Faulty(k)).cloned(), vesh::Some(v));
        m.insert(Faulty(1000), 1);  // still grows and inserts
        EXPECT_EQ(m.get(Faulty(1000)).cloned(), vesh::Some(u64{1}));
      }
      EXPECT_EQ(Faulty::live, 0);
    }
  }
}

TEST(HashMap, APanicWhileHashingLeavesAValidMap) {
  HashMap<Panicky, u64, Sip> m;
  for (u64 i = 0; i < 20; ++i) m.insert(Panicky{i}, i);
  nusk::panic::Hook previous = nusk::panic::take_hook();
  nusk::panic::set_hook([](const vesh::panic::PanicInfo&) {});
  auto r = nusk::panic::catch_unwind([&] { return m.insert(Panicky{99}, 0).is_some(); });
  // The hook is put back before the expectations, so a failing one can't leave the silent hook in
  // place.
  nusk::panic::set_hook(std::move(previous));
  EXPECT_TRUE(r.is_err());
  EXPECT_EQ(m.len(), 20u);
  for (u64 i = 0; i < 20; ++i) EXPECT_EQ(m.get(Panicky{i}).cloned(), vesh::Some(i));
}

TEST(HashMap, AValueThatCannotBeMadeLeavesTheKeyOut) {
  HashMap<u64, String, Sip> m;
  // The value is made before the entry may be stored. A throw must leave neither the key nor a
  // half-filled slot.
  EXPECT_THROW(m.entry(1).or_insert_with([]() -> String { throw std::runtime_error("no"); }), std::runtime_error);
  EXPECT_FALSE(m.contains_key(1));
  EXPECT_EQ(m.len(), 0u);
}

TEST(HashMap, CopiesAreEqualAndIndependent) {
  Map<Sip> a{{1, 10}, {2, 20}, {3, 30}};
  Map<Sip> b = a;
  EXPECT_EQ(a, b);
  b.insert(4, 40);
  EXPECT_NE(a, b);
  EXPECT_FALSE(a.contains_key(4));
  // Equality ignores order: the same keys inserted the other way round.
  Map<Sip> c;
  for (u64 k : {3, 2, 1}) c.insert(k, k * 10);
  EXPECT_EQ(a, c);
  c.insert(1, 11);
  EXPECT_NE(a, c);
}

TEST(HashMap, ViewsAndExtend) {
  Map<Sip> m;
  std::vector<std::pair<u64, u64>> pairs = {{1, 1}, {2, 4}, {3, 9}};
  m.extend(pairs);
  EXPECT_EQ(pairs.size(), 3u);
  u64 keys = 0, values = 0;
  for (const u64& k : m.keys()) keys += k;
  // The values 1, 4 and 9 become 2, 5 and 10, which gives the sum of 17 and the k * k + 1 checked
  // below.
  for (u64& v : m.values_mut()) v += 1;
  for (const u64& v : m.values()) values += v;
  EXPECT_EQ(keys, 6u);
  EXPECT_EQ(values, 17u);
  const Map<Sip>& cm = m;
  usize n = 0;
  for (const auto& [k, v] : cm) n += (v == k * k + 1);
  EXPECT_EQ(n, 3u);
  // The standard algorithms take the iterators.
  EXPECT_EQ(std::count_if(m.begin(), m.end(), [](const auto& kv) { return kv.value() > 2; }), 2);
  std::vector<u64> key_list(m.keys().begin(), m.keys().end());
  // The map promises no key order, so the list is sorted before it is compared.
  std::sort(key_list.begin(), key_list.end());
  EXPECT_EQ(key_list, (std::vector<u64>{1, 2, 3}));
}

TEST(HashMap, DebugIsAMap) {
  HashMap<String, int, Sip> m;
  EXPECT_EQ(test_support::render("{:?}"_f, m), "{}");
  // A single entry keeps the expected text independent of iteration order.
  m.insert(String("a"), 1);
  EXPECT_EQ(test_support::render("{:?}"_f, m), "{\"a\": 1}");
}
