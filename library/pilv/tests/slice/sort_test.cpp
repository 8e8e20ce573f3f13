// Both sorts against the C++ library's as models, on the input shapes and
// sizes that stress them, and with comparisons that lie, panic or throw.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <compare>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "nusk/panic.hpp"
#include "pilv/slice/sort.hpp"
#include "pilv/string.hpp"
#include "pilv/vec.hpp"
#include "sort_support.hpp"
#include "vesh/panicking.hpp"

using test_support::Shape;
using test_support::Tracked;

namespace {

// Equality compares the payload as well as the key. Since the tests store an element's input
// position there, comparing whole vectors also checks where equal keys ended up.
struct Item {
  int key;
  int payload;
  bool operator==(const Item&) const = default;
};

// Both sorts behind one signature, with a less-than predicate.
struct Sorter {
  const char* name;
  // When set, MatchesTheModels also compares the ids with those of the std::stable_sort model;
  // otherwise equal keys may come out in any order.
  bool stable;
  // Sorts the vector in place. The comparison is type-erased, so lambdas, std::less<> and the
  // lying comparisons below all pass through the same signature.
  std::function<void(std::vector<Tracked>&, const std::function<bool(const Tracked&, const Tracked&)>&)> run;
};

const Sorter SORTERS[] = {
    {"sort", true, [](auto& v, const auto& less) { pilv::slice::sort_by(v, less); }},
    {"sort_unstable", false, [](auto& v, const auto& less) { pilv::slice::sort_unstable_by(v, less); }},
};

TEST(Sort, MatchesTheModels) {
  std::mt19937 rng(7);
  for (Shape shape : test_support::SHAPES) {
    for (std::size_t n : test_support::sort_sizes()) {
      SCOPED_TRACE(std::string(test_support::shape_name(shape)) + ", " + std::to_string(n));
      std::vector<int> keys = test_support::make_keys(shape, n, rng);
      std::vector<Item> items;
      // The payload is the input position, which tells equal keys apart after sorting.
      for (std::size_t i = 0; i < n; ++i) items.push_back({keys[i], static_cast<int>(i)});
      auto by_key = [](const Item& a, const Item& b) { return a.key < b.key; };

      std::vector<Item> stable = items, model = items;
      pilv::slice::sort_by(stable, by_key);
      std::stable_sort(model.begin(), model.end(), by_key);
      // A stable sort has exactly one right answer, so whole items can be compared: keys 2, 1, 2
      // must give {1,1}, {2,0}, {2,2}.
      ASSERT_EQ(stable, model);

      std::vector<int> unstable = keys, sorted = keys;
      pilv::slice::sort_unstable(unstable);
      std::sort(sorted.begin(), sorted.end());
      // The unstable sort runs on bare ints, where equal keys cannot be told apart, so its order
      // among them does not matter.
      ASSERT_EQ(unstable, sorted);

      // Elements that must be moved by their constructors.
      if (n <= 1000) {
        for (const Sorter& s : SORTERS) {
          std::vector<Tracked> v = test_support::make_tracked(keys);
          s.run(v, std::less<>());
          test_support::check_permutation(v);
          for (std::size_t i = 0; i < n; ++i) {
            ASSERT_EQ(v[i].key, sorted[i]) << s.name;
            if (s.stable) {
              // The model's payloads are input positions, so this needs make_tracked to number its
              // elements from 0 in the order of the keys.
              ASSERT_EQ(v[i].id, model[i].payload) << s.name;
            }
          }
        }
      }
    }
  }
  // Read after the vectors of the loop are gone: an element left constructed by a sort, for
  // instance in scratch space, would show here.
  EXPECT_EQ(Tracked::live, 0);
}

// Runs the same five numbers through the member and free-function forms of both sorts, on Vec,
// Slice and plain C++ containers, to show that they compile and agree on the order.
TEST(Sort, EverySpelling) {
  const std::vector<int> input = {5, 3, 9, 1, 7};
  const std::vector<int> up = {1, 3, 5, 7, 9}, down = {9, 7, 5, 3, 1};
  auto less = [](int a, int b) { return a < b; };
  // The operands are swapped, so this ordering sorts downwards, while the bool predicate above
  // sorts upwards. The comparison forms accept either kind of result.
  auto three_way = [](int a, int b) { return b <=> a; };
  // Sorting by the negated key gives descending order: 9 becomes -9, the smallest key, and comes
  // first.
  auto negate = [](int a) { return -a; };
  struct Spelling {
    const char* name;
    std::function<void(pilv::Vec<int>&)> sort;
    // Refers to up or down, which are declared before the table and so outlive it.
    const std::vector<int>& expected;
  } spellings[] = {
      {"Vec::sort", [](auto& v) { v.sort(); }, up},
      {"Vec::sort_by", [&](auto& v) { v.sort_by(three_way); }, down},
      {"Vec::sort_by_key", [&](auto& v) { v.sort_by_key(negate); }, down},
      {"Vec::sort_unstable", [](auto& v) { v.sort_unstable(); }, up},
      {"Vec::sort_unstable_by", [&](auto& v) { v.sort_unstable_by(less); }, up},
      {"Vec::sort_unstable_by_key", [&](auto& v) { v.sort_unstable_by_key(negate); }, down},
      {"Slice::sort_unstable", [](auto& v) { v.as_mut_slice().sort_unstable(); }, up},
      {"Slice::sort_unstable_by", [&](auto& v) { v.as_mut_slice().sort_unstable_by(three_way); }, down},
      {"Slice::sort_unstable_by_key", [&](auto& v) { v.as_mut_slice().sort_unstable_by_key(negate); }, down},
      {"sort(Slice)", [](auto& v) { pilv::slice::sort(v.as_mut_slice()); }, up},
      {"sort_by(Slice)", [&](auto& v) { pilv::slice::sort_by(v.as_mut_slice(), std::greater<>()); }, down},
      {"sort_by_key(Vec)", [&](auto& v) { pilv::slice::sort_by_key(v, negate); }, down},
      {"sort_unstable(Vec)", [](auto& v) { pilv::slice::sort_unstable(v); }, up},
      {"sort_unstable_by(Vec)", [&](auto& v) { vesh::slice::sort_unstable_by(v, three_way); }, down},
      {"sort_unstable_by_key(Slice)", [&](auto& v) { vesh::slice::sort_unstable_by_key(v.as_mut_slice(), negate); },
       down},
  };
  for (const Spelling& s : spellings) {
    SCOPED_TRACE(s.name);
    // A fresh Vec for each spelling, as the sort works in place and the next one must start from
    // unsorted input.
    pilv::Vec<int> v(input.begin(), input.end());
    s.sort(v);
    EXPECT_EQ(std::vector<int>(v.begin(), v.end()), s.expected);
  }
  // C++ ranges, and elements that C++ code sorts: strings, move-only types.
  std::array<int, 5> array = {5, 3, 9, 1, 7};
  pilv::slice::sort(array);
  EXPECT_EQ(std::vector<int>(array.begin(), array.end()), up);
  int c_array[] = {5, 3, 9, 1, 7};
  vesh::slice::sort_unstable_by(c_array, std::greater<>());
  EXPECT_EQ(std::vector<int>(std::begin(c_array), std::end(c_array)), down);
  // Forty equal words but for two: the a at index 3 has to reach the front and the c at index 30
  // the back.
  std::vector<std::string> words(40, "b");
  words[3] = "a";
  words[30] = "c";
  pilv::slice::sort(words);
  EXPECT_EQ(words.front(), "a");
  EXPECT_EQ(words.back(), "c");
  std::vector<std::unique_ptr<int>> boxes;
  // 7 and 30 share no factor, so (i * 7) % 30 takes each value from 0 to 29 once (0, 7, 14, 21,
  // 28, 5, ...) and the sorted box i must hold i.
  for (int i = 0; i < 30; ++i) boxes.push_back(std::make_unique<int>((i * 7) % 30));
  // The key is read through the pointer. A moved-from unique_ptr is null, so a sort that asked for
  // the key of an emptied slot would dereference null.
  pilv::slice::sort_by_key(boxes, [](const std::unique_ptr<int>& p) { return *p; });
  for (int i = 0; i < 30; ++i) EXPECT_EQ(*boxes[i], i);
  pilv::Vec<pilv::Vec<int>> nested;
  // 3 and 25 share no factor, so the inner vectors hold 0 to 24 once each, starting 0, 3, 6. With
  // one element in each, ordering the vectors orders the numbers.
  for (int i = 0; i < 25; ++i) nested.push(pilv::Vec<int>{(i * 3) % 25});
  nested.sort_unstable();
  for (int i = 0; i < 25; ++i) EXPECT_EQ(nested[i][0], i);
}

TEST(Sort, EqualKeysKeepTheirOrder) {
  // 21 elements: just past the insertion-only length.
  std::vector<Item> items;
  for (int i = 0; i < 21; ++i) items.push_back({4, i});
  pilv::slice::sort_by_key(items, [](const Item& it) { return it.key; });
  // With all keys equal to 4, a stable sort must leave the input as it was, so payload i stays at
  // index i.
  for (int i = 0; i < 21; ++i) EXPECT_EQ(items[i].payload, i);
}

TEST(Sort, DescendingInputIsOneReversedRun) {
  std::vector<int> v(1000);
  // Strictly descending, 1000 down to 1. That matters: reversing a run that held equal elements
  // would swap their order and break stability.
  for (int i = 0; i < 1000; ++i) v[i] = 1000 - i;
  std::size_t comparisons = 0;
  pilv::slice::sort_by(v, [&](int a, int b) {
    // The counter is captured by reference, so it counts however the sort copies or passes on the
    // comparison. The 1000 elements have 999 neighbouring pairs.
    ++comparisons;
    return a < b;
  });
  EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
  // Each neighbouring pair once: no insertion, no merge.
  EXPECT_EQ(comparisons, 999u);
}

// No order can be expected from such comparisons, so nothing is asserted about it. The sorts must
// still end, and the elements must be the ones that went in.
TEST(Sort, ComparisonsThatLieStayInside) {
  std::mt19937 rng(11);
  // The coin draws from the same generator that make_keys is given, so the number of comparisons
  // in one run affects the random input of later ones.
  std::uniform_int_distribution<int> coin(0, 1);
  // For the last one, keys 0 and 1 give (1 - 0 + 3) % 3 = 1, keys 1 and 2 give 1, and keys 2 and 0
  // give (0 - 2 + 3) % 3 = 1: 0 < 1 < 2 < 0.
  std::function<bool(const Tracked&, const Tracked&)> liars[] = {
      [&](const Tracked&, const Tracked&) { return coin(rng) == 1; },
      [](const Tracked&, const Tracked&) { return true; },
      [](const Tracked&, const Tracked&) { return false; },
      // Not transitive: a cycle of three.
      [](const Tracked& a, const Tracked& b) { return (b.key - a.key + 3) % 3 == 1; },
  };
  for (const Sorter& s : SORTERS) {
    for (std::size_t li = 0; li < std::size(liars); ++li) {
      // 20 and 21 lie on either side of the insertion-only length, so both the simple path and the
      // larger machinery meet the liars.
      for (std::size_t n : {2, 20, 21, 50, 129, 300, 2000}) {
        for (Shape shape : test_support::SHAPES) {
          SCOPED_TRACE(std::string(s.name) + ", liar " + std::to_string(li) + ", " + std::to_string(n) + ", " +
                       test_support::shape_name(shape));
          std::vector<Tracked> v = test_support::make_tracked(test_support::make_keys(shape, n, rng));
          // The comparison sees only live elements of the slice (Tracked
          // checks itself on every use); ASan watches the rest.
          s.run(v, [&](const Tracked& a, const Tracked& b) {
            // Checked here and not in the liars, because three of the four never look at their
            // arguments.
            a.check();
            b.check();
            return liars[li](a, b);
          });
          test_support::check_permutation(v);
        }
      }
    }
  }
  EXPECT_EQ(Tracked::live, 0);
}

// A type of its own, so that a handler for it cannot take some other exception for the planned
// one.
struct Thrown {};

// A first run counts the comparisons of a complete sort; the same keys are then sorted again with
// the comparison failing at chosen points within that count.
TEST(Sort, PanicsAndExceptionsLeaveEveryElementOnce) {
  std::mt19937 rng(3);
  // The panics are expected: their reports are kept quiet, and the
  // previous hook comes back afterwards.
  nusk::panic::Hook previous = nusk::panic::take_hook();
  nusk::panic::set_hook([](const vesh::panic::PanicInfo&) {});
  for (const Sorter& s : SORTERS) {
    for (bool panic : {false, true}) {
      for (std::size_t n : {15, 21, 200, 1500}) {
        for (Shape shape : {Shape::Random, Shape::Reversed, Shape::ManyEqual, Shape::Sawtooth}) {
          std::vector<int> keys = test_support::make_keys(shape, n, rng);
          // The stops below rest on this count, so the sorts must make the same comparisons
          // whenever they get the same keys. Otherwise a late stop might never be reached and the
          // expected failure would not come.
          std::size_t total = 0;
          {
            std::vector<Tracked> v = test_support::make_tracked(keys);
            s.run(v, [&](const Tracked& a, const Tracked& b) {
              ++total;
              return a < b;
            });
          }
          // The first comparison, two in the middle and the last one: a total of 90 gives 0, 30,
          // 45 and 89. The sizes start at 15, so total is not zero and total - 1 does not wrap.
          for (std::size_t stop : {std::size_t{0}, total / 3, total / 2, total - 1}) {
            SCOPED_TRACE(std::string(s.name) + (panic ? ", panic" : ", throw") + ", " + std::to_string(n) + ", " +
                         test_support::shape_name(shape) + ", at " + std::to_string(stop));
            std::vector<Tracked> v = test_support::make_tracked(keys);
            std::size_t count = 0;
            auto less = [&](const Tracked& a, const Tracked& b) {
              // The count is taken before it is raised, so a stop of 0 fails the very first
              // comparison.
              if (count++ == stop) {
                if (panic) vesh::panicking::panic("comparison failed");
                throw Thrown{};
              }
              return a < b;
            };
            if (panic) {
              // catch_unwind turns the panic into an error result, so the test goes on and can
              // look at v, just as EXPECT_THROW does for the exception.
              EXPECT_TRUE(nusk::panic::catch_unwind([&] { s.run(v, less); }).is_err());
            } else {
              EXPECT_THROW(s.run(v, less), Thrown);
            }
            // v may be left partly sorted, but elements the sort was holding outside the slice
            // when it was cut short must be back in it.
            test_support::check_permutation(v);
          }
        }
      }
    }
  }
  nusk::panic::set_hook(std::move(previous));
  EXPECT_EQ(Tracked::live, 0);
}

// The library's vectors and strings are moved bitwise by the sorts, not by
// their move operations. Each element owns a block: an element lost or
// doubled shows as a missing or repeated id and, under ASan, as a leak or a
// double free; an element read after its bytes moved away, as a use after
// free.
TEST(Sort, BitwiseMovedElements) {
  // Without these traits the test might still pass while no longer covering bitwise moves, so they
  // are pinned at compile time. The third shows that String's relocation does not come from being
  // trivially copyable.
  static_assert(vesh::mem::is_trivially_relocatable<pilv::Vec<int>>);
  static_assert(vesh::mem::is_trivially_relocatable<pilv::String>);
  static_assert(!std::is_trivially_copyable_v<pilv::String>);
  // {key, id}, ordered by the key alone.
  auto make = [](const std::vector<int>& keys) {
    std::vector<pilv::Vec<int>> v;
    for (std::size_t i = 0; i < keys.size(); ++i) v.push_back(pilv::Vec<int>{keys[i], static_cast<int>(i)});
    return v;
  };
  auto by_key = [](const pilv::Vec<int>& a, const pilv::Vec<int>& b) { return a[0] < b[0]; };
  auto ids = [](const std::vector<pilv::Vec<int>>& v) {
    std::vector<int> out;
    for (const pilv::Vec<int>& e : v) out.push_back(e[1]);
    return out;
  };
  std::mt19937 rng(9);
  for (Shape shape : test_support::SHAPES) {
    for (std::size_t n : {0, 5, 20, 21, 50, 300, 5000}) {
      SCOPED_TRACE(std::string(test_support::shape_name(shape)) + ", " + std::to_string(n));
      std::vector<int> keys = test_support::make_keys(shape, n, rng);
      std::vector<pilv::Vec<int>> stable = make(keys), unstable = make(keys), model = make(keys);
      pilv::slice::sort_by(stable, by_key);
      std::stable_sort(model.begin(), model.end(), by_key);
      // Ids alone are enough: the vectors come from the same keys, so an id fixes its key.
      ASSERT_EQ(ids(stable), ids(model));
      pilv::slice::sort_unstable_by(unstable, by_key);
      std::vector<int> sorted = keys, got;
      std::sort(sorted.begin(), sorted.end());
      for (const pilv::Vec<int>& e : unstable) got.push_back(e[0]);
      ASSERT_EQ(got, sorted);
      // Sorted, the ids must read 0 to n - 1. Were 1 lost and 2 doubled in 2, 0, 2, they would
      // sort to 0, 2, 2 and fail at index 1.
      std::vector<int> unstable_ids = ids(unstable);
      std::sort(unstable_ids.begin(), unstable_ids.end());
      for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(unstable_ids[i], static_cast<int>(i));
    }
  }
  std::vector<pilv::String> words;
  // 22 words, past the insertion-only length. pea and pear share a prefix, so the shorter has to
  // come first.
  for (const char* w : {"pear", "fig", "apple", "kiwi", "date", "lime", "plum", "nut", "yam", "pea", "oat", "rye",
                        "bean", "corn", "leek", "sage", "mint", "dill", "okra", "taro", "beet", "chard"})
    words.push_back(pilv::String(w));
  std::vector<pilv::String> expected = words;
  std::sort(expected.begin(), expected.end());
  pilv::slice::sort(words);
  EXPECT_EQ(words, expected);
  // A throw from the comparison at any point leaves every element there
  // once, whichever block it was in.
  for (bool stable_sort : {true, false}) {
    for (std::size_t n : {15, 21, 200, 1500}) {
      std::vector<int> keys = test_support::make_keys(Shape::Random, n, rng);
      // These stops are scaled from n and not from a counted run: 21 elements give 0, 10, 63 and
      // 126.
      for (std::size_t stop : {std::size_t{0}, n / 2, n * 3, n * 6}) {
        SCOPED_TRACE(std::string(stable_sort ? "sort" : "sort_unstable") + ", " + std::to_string(n) + ", at " +
                     std::to_string(stop));
        std::vector<pilv::Vec<int>> v = make(keys);
        std::size_t count = 0;
        auto less = [&](const pilv::Vec<int>& a, const pilv::Vec<int>& b) {
          if (count++ == stop) throw Thrown{};
          return a[0] < b[0];
        };
        // A stop may lie beyond the last comparison, in which case the sort just finishes. No
        // throw is demanded, and the check below holds either way.
        try {
          if (stable_sort) {
            pilv::slice::sort_by(v, less);
          } else {
            pilv::slice::sort_unstable_by(v, less);
          }
        } catch (const Thrown&) {
        }
        std::vector<int> got = ids(v);
        std::sort(got.begin(), got.end());
        for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(got[i], static_cast<int>(i));
      }
    }
  }
}

}  // namespace
