// The map when the code it calls fails: comparators that throw or panic
// midway through an operation, copies and value makers that throw, keys
// and values whose moves may throw, and destructors that panic. After each
// failure the tree must be sound, its count exact and its contents those of
// before the operation (or, for append, what was moved so far), with every
// object destroyed exactly once (the counts below, and the leak checker of
// the sanitizer build).
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "nusk/panic.hpp"
#include "pilv/collections/btree/map.hpp"
#include "pilv/collections/btree/set.hpp"
#include "tree_check.hpp"
#include "vesh/ops/bound.hpp"
#include "vesh/panicking.hpp"

using namespace vesh::ops;
using pilv::collections::BTreeMap;
using pilv::collections::BTreeSet;
using vesh::usize;

namespace {

struct Boom {};

// Objects alive, copies made; a copy or move may be told to throw.
struct Counted {
  static inline int live = 0;
  static inline int copies_until_throw = -1;  // throws when it reaches 0
  int value;
  explicit Counted(int v) : value(v) { ++live; }
  Counted(const Counted& o) : value(o.value) {
    if (copies_until_throw >= 0 && copies_until_throw-- == 0) throw Boom{};
    ++live;
  }
  Counted(Counted&& o) noexcept : value(o.value) { ++live; }
  Counted& operator=(const Counted&) = default;
  ~Counted() { --live; }
};

// The same, with a move that may throw: the map keeps these in boxes.
struct Fragile {
  static inline int live = 0;
  static inline int moves_until_throw = -1;
  int value;
  explicit Fragile(int v) : value(v) { ++live; }
  Fragile(const Fragile& o) : value(o.value) { ++live; }
  Fragile(Fragile&& o) noexcept(false) : value(o.value) {
    if (moves_until_throw >= 0 && moves_until_throw-- == 0) throw Boom{};
    ++live;
  }
  ~Fragile() { --live; }
  friend bool operator<(const Fragile& a, const Fragile& b) { return a.value < b.value; }
};
static_assert(pilv::collections::btree::node::Slot<Fragile>::BOXED);
static_assert(!pilv::collections::btree::node::Slot<Counted>::BOXED);

// An order on Counted keys (or plain ints) that gives up after a number of
// comparisons, by throwing or by panicking.
struct FlakyLess {
  static inline long budget = -1;  // comparisons left; -1 for no limit
  static inline bool panics = false;
  using is_transparent = void;
  static int of(const Counted& c) { return c.value; }
  static int of(int i) { return i; }
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    if (budget == 0) {
      budget = -1;
      if (panics) vesh::panicking::panic("the order gave up");
      throw Boom{};
    }
    if (budget > 0) --budget;
    return of(a) < of(b);
  }
};

// Its destructor panics for the value 250.
struct Bomb {
  static inline int live = 0;
  int value;
  explicit Bomb(int v) : value(v) { ++live; }
  Bomb(Bomb&& o) noexcept : value(std::exchange(o.value, -1)) { ++live; }
  ~Bomb() noexcept(false) {
    --live;
    if (value == 250) vesh::panicking::panic("bomb");
  }
};

using Map = BTreeMap<Counted, Counted, FlakyLess>;

Map make_map(int first, int last, int step) {
  Map m;
  for (int k = first; k < last; k += step) m.insert(Counted(k), Counted(k * 10));
  return m;
}
std::vector<std::pair<int, int>> contents(const Map& m) {
  std::vector<std::pair<int, int>> out;
  for (auto [k, v] : m) out.emplace_back(k.value, v.value);
  return out;
}

// Runs `f`; true when it gave up by the failure the order was told to make.
bool gives_up(const std::function<void()>& f) {
  if (FlakyLess::panics) {
    nusk::panic::set_hook([](const vesh::panic::PanicInfo&) {});
    bool failed = nusk::panic::catch_unwind(f).is_err();
    (void)nusk::panic::take_hook();
    return failed;
  }
  try {
    f();
  } catch (const Boom&) {
    return true;
  }
  return false;
}

class BTreeSafety : public testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override {
    reset();
    EXPECT_EQ(Counted::live, 0) << "entries leaked or destroyed twice";
    EXPECT_EQ(Fragile::live, 0) << "entries leaked or destroyed twice";
  }
  static void reset() {
    FlakyLess::budget = -1;
    FlakyLess::panics = false;
    Counted::copies_until_throw = -1;
    Fragile::moves_until_throw = -1;
  }
};

}  // namespace

TEST_F(BTreeSafety, AnOrderThatGivesUpLeavesTheMapAsItWas) {
  // Keys 0, 2, ..., 598 in a tree of three levels.
  struct Case {
    const char* name;
    std::function<void(Map&)> op;
  } cases[] = {
      {"insert a new key", [](Map& m) { m.insert(Counted(301), Counted(0)); }},
      {"insert a present key", [](Map& m) { m.insert(Counted(300), Counted(0)); }},
      {"remove", [](Map& m) { m.remove(300); }},
      {"get", [](Map& m) { (void)m.get(301); }},
      {"entry", [](Map& m) { m.entry(Counted(301)).or_insert(Counted(1)); }},
      {"range", [](Map& m) { (void)m.range(Included(100), Excluded(401)); }},
      {"lower_bound", [](Map& m) { (void)m.lower_bound(77); }},
      {"split_off", [](Map& m) { Map tail = m.split_off(301); }},
  };
  for (bool panics : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (panics ? ", panicking" : ", throwing"));
      const Map base = make_map(0, 600, 2);
      Map done = base.clone();
      c.op(done);
      bool completed = false;
      for (long budget = 0; !completed; ++budget) {
        ASSERT_LT(budget, 5000);
        Map m = base.clone();
        FlakyLess::panics = panics;
        FlakyLess::budget = budget;
        completed = !gives_up([&] { c.op(m); });
        FlakyLess::budget = -1;
        ASSERT_EQ(btree_test::check(m), "") << "budget " << budget;
        ASSERT_EQ(contents(m), contents(completed ? done : base)) << "budget " << budget;
      }
    }
  }
}

TEST_F(BTreeSafety, AppendThatGivesUpKeepsWhatWasNotMovedYet) {
  for (long budget : {0L, 1L, 10L, 500L, 1500L, 100000L}) {
    SCOPED_TRACE(budget);
    Map a = make_map(0, 400, 2);
    Map b = make_map(1, 400, 2);
    FlakyLess::budget = budget;
    bool failed = gives_up([&] { a.append(b); });
    FlakyLess::budget = -1;
    EXPECT_EQ(failed, budget < 100000);
    EXPECT_EQ(btree_test::check(a), "");
    EXPECT_EQ(btree_test::check(b), "");
    // The entry in flight is gone; every other one is in a or b.
    EXPECT_EQ(a.len() + b.len(), failed ? 399u : 400u);
  }
}

TEST_F(BTreeSafety, APredicateThatThrowsStopsRetainBetweenEntries) {
  Map m = make_map(0, 600, 1);
  int seen = 0;
  EXPECT_TRUE(gives_up([&] {
    m.retain([&](const Counted& k, Counted&) {
      if (++seen == 400) throw Boom{};
      return k.value % 2 == 0;
    });
  }));
  EXPECT_EQ(btree_test::check(m), "");
  // The odd keys before the 400th were removed, the rest stayed.
  EXPECT_EQ(m.len(), 200u + 201u);
}

TEST_F(BTreeSafety, ACopyThatThrowsWhileCloningDropsThePartialCopy) {
  const Map base = make_map(0, 500, 1);
  for (int n : {0, 1, 2, 21, 22, 300, 999}) {
    SCOPED_TRACE(n);
    int before = Counted::live;
    Counted::copies_until_throw = n;
    EXPECT_TRUE(gives_up([&] { Map copy = base; }));
    Counted::copies_until_throw = -1;
    EXPECT_EQ(Counted::live, before);
    EXPECT_EQ(btree_test::check(base), "");
  }
  Map copy = base;
  EXPECT_EQ(contents(copy), contents(base));
}

TEST_F(BTreeSafety, AValueMakerThatThrowsLeavesTheMapUnchanged) {
  Map m = make_map(0, 100, 2);
  auto before = contents(m);
  EXPECT_TRUE(gives_up([&] { m.entry(Counted(51)).or_insert_with([]() -> Counted { throw Boom{}; }); }));
  EXPECT_EQ(contents(m), before);
  EXPECT_EQ(Counted::live, 100);  // the key went with the entry
  EXPECT_EQ(btree_test::check(m), "");
}

TEST_F(BTreeSafety, KeysAndValuesWhoseMoveMayThrow) {
  using FragileMap = BTreeMap<Fragile, Fragile>;
  {
    FragileMap m;
    for (int k = 0; k < 1000; ++k) m.insert(Fragile((k * 37) % 1000), Fragile(k));
    for (int k = 0; k < 1000; k += 3) EXPECT_TRUE(m.remove(Fragile(k)).is_some());
    FragileMap tail = m.split_off(Fragile(500));
    FragileMap copy = m;
    copy.append(tail);
    EXPECT_EQ(btree_test::check(copy), "");
    EXPECT_EQ(copy.len(), 666u);
    m.retain([](const Fragile& k, Fragile&) { return k.value % 2 == 0; });
    int n = 0;
    for (auto&& [k, v] : std::move(copy).into_iter()) n += k.value % 2;
    EXPECT_EQ(n, 333);
    EXPECT_EQ(btree_test::check(m), "");
  }
  EXPECT_EQ(Fragile::live, 0);

  // A move that throws while the key or value is boxed leaves the map as it
  // was, whether the key is new or present.
  FragileMap m;
  for (int k = 0; k < 200; ++k) m.insert(Fragile(k), Fragile(k));
  for (int key : {500, 100}) {
    for (int n : {0, 1, 2, 3}) {
      SCOPED_TRACE(std::to_string(key) + " " + std::to_string(n));
      int before = Fragile::live;
      Fragile::moves_until_throw = n;
      bool failed = gives_up([&] { m.insert(Fragile(key), Fragile(-1)); });
      Fragile::moves_until_throw = -1;
      EXPECT_EQ(btree_test::check(m), "");
      EXPECT_TRUE(failed);
      EXPECT_EQ(m.len(), 200u);
      EXPECT_EQ(Fragile::live, before);
      int value = m.get(Fragile(100))->value;
      // A value whose move threw after it had replaced the old one stays.
      EXPECT_TRUE(value == 100 || value == -1) << value;
    }
  }
}

TEST_F(BTreeSafety, ClearDropsEveryEntryWhenADestructorPanics) {
  static_assert(!pilv::collections::btree::node::Slot<Bomb>::BOXED);
  BTreeMap<int, Bomb> m;
  for (int k = 0; k < 500; ++k) m.insert(k, Bomb(k));
  nusk::panic::set_hook([](const vesh::panic::PanicInfo&) {});
  auto r = nusk::panic::catch_unwind([&] { m.clear(); });
  (void)nusk::panic::take_hook();
  EXPECT_TRUE(r.is_err());
  EXPECT_EQ(Bomb::live, 0);
  EXPECT_TRUE(m.is_empty());
  EXPECT_EQ(btree_test::shape(m), "no root");
}

TEST_F(BTreeSafety, ASetFollowsTheSameRules) {
  using Set = BTreeSet<Counted, FlakyLess>;
  Set s;
  for (int k = 0; k < 300; ++k) s.insert(Counted(k * 2));
  for (long budget : {0L, 3L, 9L}) {
    FlakyLess::budget = budget;
    EXPECT_TRUE(gives_up([&] { s.insert(Counted(301)); }));
    FlakyLess::budget = -1;
    EXPECT_EQ(s.len(), 300u);
    EXPECT_EQ(btree_test::check(s), "");
  }
  EXPECT_EQ(Counted::live, 300);
}
