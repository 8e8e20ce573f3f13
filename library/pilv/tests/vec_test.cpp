/*
 * Pins down the observable behaviour of Vec: how its capacity grows, which calls panic or abort,
 * how elements are moved, copied and destroyed, and what is left after an exception. The element
 * types carry much of the checking: Counted tracks live objects and copies, MoveOnly cannot be
 * copied, and Fragile throws on a chosen copy or move. The VecCounted fixture resets Counted's
 * static counters before each test and expects no live object after it. Many tests walk a table of
 * cases and name the current row with SCOPED_TRACE. Capacities are compared exactly, so a change
 * to the growth rule must be matched here.
 */
#include <algorithm>
#include <cctype>
#include <functional>
#include <iterator>
#include <list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "panic_regex.hpp"
#include "pilv/fmt/format.hpp"
#include "pilv/vec.hpp"
#include "test_sink.hpp"
#include "vesh/fmt/num.hpp"

using namespace vesh;
using pilv::TryReserveError;
using pilv::Vec;

namespace {

struct Record {
  u64 a, b, c;
};
// The growth tests expect a first block of 4 for this element and 8 for single bytes, so the
// element size matters and is fixed here.
static_assert(sizeof(Record) == 24);

// Counts live objects and copies, so lost or doubled elements show.
struct Counted {
  static inline int live = 0;
  static inline int copies = 0;
  static inline int throwing_copy = 0;  // the copy that throws, counted from 1; 0 for none
  std::string text;  // not trivially copyable; moving it by bytes would corrupt it
  explicit Counted(std::string t) : text(std::move(t)) { ++live; }
  Counted(const Counted& o) : text(o.text) {
    // The count rises before the comparison, so a throwing_copy of 0 never matches. With 3, two
    // copies succeed and the third throws before live is raised, which is right because the
    // destructor of an unfinished object does not run.
    if (++copies == throwing_copy) throw 1;
    ++live;
  }
  // The source remains an object with its own destructor still to run, so a move adds one to live.
  Counted(Counted&& o) noexcept : text(std::move(o.text)) { ++live; }
  // Assignment reuses an existing object, so it counts as a copy and leaves live alone. No move
  // assignment is declared, so assigning from a temporary lands here too, and a vector that
  // shifted elements by assignment would show up in copies.
  Counted& operator=(const Counted& o) {
    text = o.text;
    ++copies;
    return *this;
  }
  ~Counted() { --live; }
  bool operator==(const Counted& o) const { return text == o.text; }
};

struct MoveOnly {
  std::unique_ptr<int> p;
  explicit MoveOnly(int v) : p(std::make_unique<int>(v)) {}
};

// A vector of its own type inside: the element type is incomplete where
// Vec<Node> is named.
struct Node {
  int value;
  Vec<Node> children;
};

// Records the capacity of the empty vector and then each new value a push brings about. Nine
// pushes of u32 give 0, 4, 8, 16.
template <class T>
std::vector<usize> push_capacities(usize pushes) {
  Vec<T> v;
  std::vector<usize> caps{v.capacity()};
  for (usize i = 0; i < pushes; ++i) {
    v.push(T{});
    if (v.capacity() != caps.back()) caps.push_back(v.capacity());
  }
  return caps;
}

std::vector<std::string> texts(const Vec<Counted>& v) {
  std::vector<std::string> out;
  for (const Counted& c : v) out.push_back(c.text);
  return out;
}

class VecCounted : public testing::Test {
 protected:
  void SetUp() override { Counted::live = Counted::copies = Counted::throwing_copy = 0; }
  void TearDown() override { EXPECT_EQ(Counted::live, 0) << "elements leaked or destroyed twice"; }
  // Pushes temporaries one by one, so no copy is counted and the capacity is the one growth gives.
  // Five items end with room for 8, which CloneAndCloneFrom relies on.
  static Vec<Counted> make(std::initializer_list<const char*> items) {
    Vec<Counted> v;
    for (const char* s : items) v.push(Counted(s));
    return v;
  }
};

}  // namespace

TEST(VecGrowth, PushesDoubleFromTheMinimum) {
  // One push past a full block is enough to see the next step: the 33rd byte finds 32 slots taken
  // and doubles them to 64.
  EXPECT_EQ(push_capacities<u8>(33), (std::vector<usize>{0, 8, 16, 32, 64}));
  EXPECT_EQ(push_capacities<u32>(9), (std::vector<usize>{0, 4, 8, 16}));
  EXPECT_EQ(push_capacities<Record>(5), (std::vector<usize>{0, 4, 8}));
}

TEST(VecGrowth, ReserveRules) {
  // first is requested on an empty vector, then len elements are pushed, then second is requested
  // unless it is 0. In the second row 100 slots are full and one more is wanted: 101 are needed,
  // and doubling gives 200. The exact row with the lengths 5 and 5 needs 6 and gets 6. In the last
  // row 2 elements plus 8 more just fit the 10 slots.
  struct Case {
    const char* name;
    usize len, first, second;
    bool exact;
    usize want;
  } cases[] = {
      {"amortised reserve 100 on empty", 0, 100, 0, false, 100},
      {"then one more at length 100", 100, 100, 1, false, 200},
      {"amortised small request gets the minimum", 0, 1, 0, false, 8},
      {"exact small request", 0, 3, 0, true, 3},
      {"exact 0 allocates nothing", 0, 0, 0, true, 0},
      {"exact growth does not double", 5, 5, 1, true, 6},
      {"enough room: nothing changes", 2, 10, 8, false, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vec<u8> v;
    if (c.exact)
      v.reserve_exact(c.first);
    else
      v.reserve(c.first);
    for (usize i = 0; i < c.len; ++i) v.push(u8(i));
    if (c.second != 0) {
      if (c.exact)
        v.reserve_exact(c.second);
      else
        v.reserve(c.second);
    }
    EXPECT_EQ(v.capacity(), c.want);
  }
}

TEST(VecGrowth, TryReserveReportsAndLeavesTheVectorUnchanged) {
  Vec<u32> v{1, 2, 3};
  // Kept to show that a refused request neither moves nor replaces the block.
  const u32* block = v.as_ptr();
  // USIZE_MAX / 2 plus the 3 elements present still fits as a count, but not as a size at 4 bytes
  // each. 2^58 more elements make 2^60 + 12 bytes, which is within the size limit, so the request
  // reaches the allocator and is refused there. Doubling 3 is far below that, so both modes report
  // the same layout.
  struct Case {
    usize additional;
    bool exact;
    TryReserveError want;
  } cases[] = {
      {USIZE_MAX, false, TryReserveError::capacity_overflow()},  // len + additional
      {USIZE_MAX, true, TryReserveError::capacity_overflow()},
      {USIZE_MAX / 2, true, TryReserveError::capacity_overflow()},  // bytes
      {usize{1} << 58, true,
       TryReserveError::alloc_error(alloc::Layout::from_size_align_unchecked((usize{1} << 60) + 12, 4))},
      {usize{1} << 58, false,
       TryReserveError::alloc_error(alloc::Layout::from_size_align_unchecked((usize{1} << 60) + 12, 4))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.additional << (c.exact ? " exact" : ""));
    auto r = c.exact ? v.try_reserve_exact(c.additional) : v.try_reserve(c.additional);
    ASSERT_TRUE(r.is_err());
    EXPECT_EQ(r.unwrap_err(), c.want);
    EXPECT_EQ(v.capacity(), 3u);
    EXPECT_EQ(v.as_ptr(), block);
    EXPECT_EQ(v, (Vec<u32>{1, 2, 3}));
  }
  EXPECT_TRUE(v.try_reserve(10).is_ok());
  // 13 slots are needed and doubling 3 gives only 6, so the requirement wins.
  EXPECT_EQ(v.capacity(), 13u);
}

TEST(VecGrowth, TryReserveErrorTexts) {
  using test_support::format_with;
  auto plain = [](fmt::Formatter&) {};
  auto pretty = [](fmt::Formatter& f) { f.set_flags(fmt::ALTERNATE); };
  TryReserveError overflow = TryReserveError::capacity_overflow();
  // The layout is only a value to print; no allocation is attempted for it.
  TryReserveError refused = TryReserveError::alloc_error(alloc::Layout::from_size_align_unchecked(40, 8));
  EXPECT_EQ(format_with<fmt::Display>(overflow, plain),
            "memory allocation failed because the computed capacity exceeded the collection's maximum");
  EXPECT_EQ(format_with<fmt::Display>(refused, plain),
            "memory allocation failed because the memory allocator returned a error");
  EXPECT_EQ(format_with<fmt::Debug>(overflow, plain), "CapacityOverflow");
  EXPECT_EQ(format_with<fmt::Debug>(refused, plain),
            "AllocError { layout: Layout { size_: 40, align_: 8 }, non_exhaustive: () }");
  EXPECT_EQ(format_with<fmt::Debug>(refused, pretty),
            "AllocError {\n"
            "    layout: Layout {\n"
            "        size_: 40,\n"
            "        align_: 8,\n"
            "    },\n"
            "    non_exhaustive: (),\n"
            "}");
}

// The message is padded as a whole, as other error values are.
TEST(VecGrowth, TryReserveErrorDisplayHonoursWidthAndPrecision) {
  using namespace vesh::literals;
  TryReserveError overflow = TryReserveError::capacity_overflow();
  TryReserveError refused = TryReserveError::alloc_error(alloc::Layout::from_size_align_unchecked(40, 8));
  EXPECT_EQ(pilv::fmt::format("[{:>75}]"_f, refused),
            "[     memory allocation failed because the memory allocator returned a error]");
  // The message has 70 characters, so a width of 75 leaves 5 to fill. Centring puts 2 of them on
  // the left and the odd one with the others on the right, 3 in all.
  EXPECT_EQ(pilv::fmt::format("[{:-^75}]"_f, refused),
            "[--memory allocation failed because the memory allocator returned a error---]");
  // Precision cuts the text first and width pads what is left: 24 characters end after "failed",
  // while 6 keep "memory" and the width of 10 adds 4 spaces.
  EXPECT_EQ(pilv::fmt::format("[{:.24}]"_f, overflow), "[memory allocation failed]");
  EXPECT_EQ(pilv::fmt::format("[{:<10.6}]"_f, overflow), "[memory    ]");
}

TEST(VecGrowth, Shrinking) {
  Vec<u8> v = Vec<u8>::with_capacity(8);
  for (u8 b : {1, 2, 3, 4, 5}) v.push(b);
  // The length is the floor: 2 slots are asked for, but 5 elements need 5.
  v.shrink_to(2);
  EXPECT_EQ(v.capacity(), 5u);
  v.shrink_to(5);  // equal: still fine
  EXPECT_EQ(v.capacity(), 5u);
  v.clear();
  v.shrink_to_fit();
  EXPECT_EQ(v.capacity(), 0u);
  EXPECT_EQ(reinterpret_cast<usize>(v.as_ptr()), 1u);  // dangling at the alignment
  Vec<u64> w;
  // A vector that has never allocated also points at its element's alignment, so the pointer is
  // not null even without a block.
  EXPECT_EQ(reinterpret_cast<usize>(w.as_ptr()), 8u);
}

TEST(VecDeathTest, Messages) {
  Vec<int> three{1, 2, 3};
  Vec<int> empty;
  Vec<u8> eight = Vec<u8>::with_capacity(8);
  // Patterns that end in vec_test.cpp also require the message to name the caller's file, not a
  // place inside the library.
  EXPECT_DEATH(three.insert(4, 9), "insertion index \\(is 4\\) should be <= len \\(is 3\\).*vec_test.cpp");
  EXPECT_DEATH(empty.remove(0), "removal index \\(is 0\\) should be < len \\(is 0\\).*vec_test.cpp");
  EXPECT_DEATH(three.swap_remove(3), "swap_remove index \\(is 3\\) should be < len \\(is 3\\)");
  EXPECT_DEATH(eight.shrink_to(10), "Tried to shrink to a larger capacity");
  // Here the length plus the request overflows as a count. In the next two lines the count fits
  // and the size in bytes overflows.
  EXPECT_DEATH(three.reserve(USIZE_MAX), "capacity overflow");
  EXPECT_DEATH(three.reserve_exact(USIZE_MAX / 2), "capacity overflow");
  EXPECT_DEATH(Vec<u64>::with_capacity(USIZE_MAX / 4), "capacity overflow");
  EXPECT_DEATH((void)three[3], "index out of bounds: the len is 3 but the index is 3.*vec_test.cpp");
}

// A size within the limit that the allocator refuses ends the process with SIGABRT. 2^60 is
// 1152921504606846976; the second vector already holds one byte, so its message names one byte
// more.
TEST(VecDeathTest, AllocationFailureEndsTheProcess) {
  EXPECT_EXIT(Vec<u8>::with_capacity(usize{1} << 60), testing::KilledBySignal(SIGABRT),
              "memory allocation of 1152921504606846976 bytes failed");
  Vec<u8> v{1};
  EXPECT_EXIT(v.reserve(usize{1} << 60), testing::KilledBySignal(SIGABRT),
              "memory allocation of 1152921504606846977 bytes failed");
}

TEST(VecOps, InsertRemoveSwapRemove) {
  Vec<int> v{1, 2, 3};
  v.insert(3, 4);  // at the length: appends
  v.insert(0, 0);
  EXPECT_EQ(v, (Vec<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(v.remove(1), 1);
  // The last element fills the hole, so 0 2 3 4 becomes 4 2 3 without shifting the rest.
  EXPECT_EQ(v.swap_remove(0), 0);
  EXPECT_EQ(v, (Vec<int>{4, 2, 3}));
  // The index is that of the last element, so nothing has to fill its place.
  EXPECT_EQ(v.swap_remove(2), 3);
  EXPECT_EQ(v.pop().unwrap(), 2);
  EXPECT_EQ(v.pop().unwrap(), 4);
  EXPECT_TRUE(v.pop().is_none());
  Vec<int> full = Vec<int>::with_capacity(2);
  full.push(1);
  full.push(2);
  full.insert(1, 7);  // grows by the amortised rule
  EXPECT_EQ(full.capacity(), 4u);
  EXPECT_EQ(full, (Vec<int>{1, 7, 2}));
}

TEST(VecOps, ExtendFromSliceAcceptsItsOwnElements) {
  Vec<int> v{1, 2, 3};
  v.extend_from_slice(v.as_slice());  // must reallocate while reading itself
  EXPECT_EQ(v, (Vec<int>{1, 2, 3, 1, 2, 3}));
  EXPECT_EQ(v.capacity(), 6u);
  // Elements 4 and 5 are the 2 and 3 at the end. All 6 slots are in use, so the block has to grow
  // again while the argument still points into the old one.
  v.extend_from_slice(v.as_slice().range(4, 6));
  EXPECT_EQ(v, (Vec<int>{1, 2, 3, 1, 2, 3, 2, 3}));
  v.extend_from_slice({});
  EXPECT_EQ(v.len(), 8u);
}

TEST(VecOps, SlicesIndexingAndIteration) {
  Vec<int> v{5, 6, 7};
  v[1] = 60;
  // Both slices view the vector's own block, so they hold only while nothing reallocates it. That
  // is why the write through mut is seen through shared.
  Slice<const int> shared = v;
  Slice<int> mut = v;
  mut[0] = 50;
  EXPECT_EQ(shared[0], 50);
  int sum = 0;
  for (int x : v) sum += x;
  // The elements are 50, 60 and 7 after the two writes above.
  EXPECT_EQ(sum, 117);
  const Vec<int>& cv = v;
  EXPECT_EQ(cv[2], 7);
  EXPECT_EQ(cv.as_slice().len(), 3u);
  EXPECT_NE(v, (Vec<int>{50, 60}));
  // The element types may differ, as int and long do here, as long as the elements compare equal.
  EXPECT_EQ(v, (Vec<long>{50, 60, 7}));
}

TEST_F(VecCounted, GrowthMovesElementsWithoutCopies) {
  Vec<Counted> v;
  for (int i = 0; i < 20; ++i) v.push(Counted("element number " + std::to_string(i)));
  EXPECT_EQ(Counted::live, 20);
  EXPECT_EQ(Counted::copies, 0);
  EXPECT_EQ(v[19].text, "element number 19");
  v.insert(0, Counted("front of the vector, long enough to live on the heap"));
  // The element inserted at the front moved the others up by one, so index 5 holds number 4.
  Counted gone = v.remove(5);
  EXPECT_EQ(gone.text, "element number 4");
  // This takes the front element out and puts the last one, number 19, in its place; number 0
  // stays at index 1.
  Counted last = v.swap_remove(0);
  EXPECT_EQ(v[0].text, "element number 19");
  v.shrink_to_fit();
  EXPECT_EQ(v.capacity(), v.len());
  EXPECT_EQ(v[1].text, "element number 0");
  EXPECT_EQ(Counted::copies, 0);
  // 19 elements are in the vector, and gone and last are the other two.
  EXPECT_EQ(Counted::live, 21);
  // Elements of the vector itself, pushed and inserted while it is full.
  v.push(v[1]);
  // The push left spare room, so the block is shrunk to make the insert reallocate as well. v[2],
  // number 1, then refers into a block that is about to be replaced.
  v.shrink_to_fit();
  v.insert(0, v[2]);
  EXPECT_EQ(v[0].text, "element number 1");
  EXPECT_EQ(v[v.len() - 1].text, "element number 0");
}

TEST_F(VecCounted, TruncateClearAndDestruction) {
  Vec<Counted> v = make({"a", "b", "c", "d"});
  // A length beyond the current one changes nothing.
  v.truncate(9);
  EXPECT_EQ(Counted::live, 4);
  v.truncate(1);
  EXPECT_EQ(Counted::live, 1);
  EXPECT_EQ(texts(v), (std::vector<std::string>{"a"}));
  v.clear();
  EXPECT_EQ(Counted::live, 0);
  { Vec<Counted> w = make({"x", "y"}); }
  EXPECT_EQ(Counted::live, 0);
}

TEST_F(VecCounted, CloneAndCloneFrom) {
  Vec<Counted> source = make({"p", "q", "r"});
  Vec<Counted> copy = source.clone();
  // The clone is sized to the 3 elements, not to the 4 slots that pushing gave the source.
  EXPECT_EQ(copy.capacity(), 3u);
  EXPECT_EQ(copy, source);
  EXPECT_EQ(Counted::copies, 3);

  // The capacity expected belongs to the target's own block. An empty target needs 3 slots and
  // gets the minimum of 4, one built by five pushes keeps its 8, and one built by a single push
  // already has 4.
  struct Case {
    std::initializer_list<const char*> target;
    usize capacity_after;
  } cases[] = {
      {{}, 4},                        // grows by the amortised rule
      {{"1", "2", "3", "4", "5"}, 8},  // truncated, block kept
      {{"1"}, 4},                      // room already there
  };
  for (const Case& c : cases) {
    Vec<Counted> target = make(c.target);
    SCOPED_TRACE(target.len());
    target = source;  // copy assignment is clone_from
    EXPECT_EQ(texts(target), (std::vector<std::string>{"p", "q", "r"}));
    EXPECT_EQ(target.capacity(), c.capacity_after);
  }
  Vec<Counted> moved = std::move(copy);
  // The move leaves the source as an empty vector that can still be queried.
  EXPECT_EQ(copy.len(), 0u);
  EXPECT_EQ(moved.len(), 3u);
  const Vec<Counted>& alias = source;
  // Self-assignment through a reference must not destroy the elements it is about to read.
  source = alias;
  EXPECT_EQ(source.len(), 3u);
}

TEST(VecOps, MoveOnlyAndNestedElements) {
  Vec<MoveOnly> v;
  for (int i = 0; i < 9; ++i) v.push(MoveOnly(i));
  v.insert(2, MoveOnly(100));
  // After the insert the order is 0, 1, 100, 2 and so on up to 8, so taking the front out leaves
  // 100 at index 1.
  EXPECT_EQ(*v.remove(0).p, 0);
  EXPECT_EQ(*v[1].p, 100);
  EXPECT_EQ(*v.pop().unwrap().p, 8);
  Vec<MoveOnly> w = std::move(v);
  EXPECT_EQ(w.len(), 8u);

  Node root{1, {}};
  root.children.push(Node{2, {}});
  root.children[0].children.push(Node{3, {}});
  // Copying a Node copies its Vec member, which copies the child nodes in turn, down to the value
  // 3.
  Node copy = root;
  EXPECT_EQ(copy.children[0].children[0].value, 3);

  Vec<Vec<u8>> nested;
  for (int i = 0; i < 5; ++i) nested.push(Vec<u8>{u8(i), u8(i)});
  EXPECT_EQ(nested[4], (Vec<u8>{4, 4}));
}

namespace {

// A library iterator: Option<T> next(), and optionally a size hint.
struct Countdown {
  u32 n;
  // The lower bound reported is whatever the test sets, whatever n is: {5, 4} promises one item
  // fewer than it yields, and {0, 3} promises three that never come.
  usize hint;
  // The decrement hands out the old value, so an n of 3 yields 3, 2, 1 and then None.
  Option<u32> next() { return n > 0 ? Option<u32>(n--) : None; }
  std::pair<usize, Option<usize>> size_hint() const { return {hint, None}; }
};
// Offers len() instead of size_hint(), and the rows below expect it to count as an exact length.
struct ExactCountdown {
  u32 n;
  Option<u32> next() { return n > 0 ? Option<u32>(n--) : None; }
  usize len() const { return n; }
};

}  // namespace

TEST(VecCollect, CapacityFollowsWhatTheSourceKnows) {
  Record records[1] = {};
  std::list<u32> five{1, 2, 3, 4, 5};
  std::vector<u8> nine(9, 7);
  // Each row returns its length and capacity, so different element types share one table. A known
  // length is taken as it is unless the minimum is larger: nine bytes get 9 slots, one Record gets
  // 4. Without it five items end at 8 by doubling. An empty source gets no block, even when its
  // hint claims 3 items.
  struct Case {
    const char* name;
    std::function<std::pair<usize, usize>()> collect;  // length, capacity
    usize len, capacity;
  } cases[] = {
      {"one record, known length: the minimum", [&] { auto v = Vec<Record>::from_iter(records, records + 1);
         return std::pair(v.len(), v.capacity()); }, 1, 4},
      {"empty, known length: nothing", [&] { auto v = Vec<Record>::from_iter(records, records);
         return std::pair(v.len(), v.capacity()); }, 0, 0},
      {"nine bytes, known length", [&] { auto v = Vec<u8>::from_iter(nine);
         return std::pair(v.len(), v.capacity()); }, 9, 9},
      {"sized range without subtraction", [&] { auto v = Vec<u32>::from_iter(five);
         return std::pair(v.len(), v.capacity()); }, 5, 5},
      {"unsized pair: 1, then doubling", [&] { Vec<u32> v(five.begin(), five.end());
         return std::pair(v.len(), v.capacity()); }, 5, 8},
      {"unsized, empty: nothing", [&] { std::list<u32> none; Vec<u32> v(none.begin(), none.end());
         return std::pair(v.len(), v.capacity()); }, 0, 0},
      {"lower bound + 1 up front", [&] { auto v = Vec<u32>::from_iter(Countdown{5, 4});
         return std::pair(v.len(), v.capacity()); }, 5, 5},
      {"no hint: 1, 4, 8", [&] { auto v = Vec<u32>::from_iter(Countdown{5, 0});
         return std::pair(v.len(), v.capacity()); }, 5, 8},
      {"exact library iterator", [&] { auto v = Vec<u32>::from_iter(ExactCountdown{5});
         return std::pair(v.len(), v.capacity()); }, 5, 5},
      {"exact library iterator of one: the minimum", [&] { auto v = Vec<u32>::from_iter(ExactCountdown{1});
         return std::pair(v.len(), v.capacity()); }, 1, 4},
      {"library iterator, empty", [&] { auto v = Vec<u32>::from_iter(Countdown{0, 3});
         return std::pair(v.len(), v.capacity()); }, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.collect(), std::pair(c.len, c.capacity));
  }
  EXPECT_EQ(Vec<u32>::from_iter(Countdown{3, 0}), (Vec<u32>{3, 2, 1}));
  EXPECT_EQ(Vec<u32>(five.begin(), five.end()), (Vec<u32>{1, 2, 3, 4, 5}));
}

TEST_F(VecCounted, CollectCopiesOrMovesAsTheIteratorYields) {
  std::vector<Counted> src{Counted("a"), Counted("b")};
  // Building src from an initializer list has already copied both elements, so the count starts
  // again here.
  Counted::copies = 0;
  auto copied = Vec<Counted>::from_iter(src.begin(), src.end());
  EXPECT_EQ(Counted::copies, 2);
  // The move iterators take the texts out of src. Its two objects stay alive, but their texts must
  // not be relied on from here.
  auto moved = Vec<Counted>::from_iter(std::make_move_iterator(src.begin()), std::make_move_iterator(src.end()));
  EXPECT_EQ(Counted::copies, 2);
  EXPECT_EQ(texts(moved), (std::vector<std::string>{"a", "b"}));

  // A library iterator that lends its elements is copied from.
  Vec<Counted> owner = make({"x", "y"});
  struct Lender {
    Vec<Counted>* v;
    usize i = 0;
    // Yields a reference into the owner's block, so collecting has to copy. Moving from it would
    // empty the owner, which the check of its texts would show.
    Option<Counted&> next() { return i < v->len() ? Option<Counted&>((*v)[i++]) : None; }
  };
  Counted::copies = 0;
  Vec<Counted> lent = Vec<Counted>::from_iter(Lender{&owner});
  EXPECT_EQ(Counted::copies, 2);
  EXPECT_EQ(texts(owner), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(texts(lent), (std::vector<std::string>{"x", "y"}));
}

TEST_F(VecCounted, FromElemAndResize) {
  Vec<u8> zeros = Vec<u8>::from_elem(0, 1000);
  EXPECT_EQ(zeros.capacity(), 1000u);
  EXPECT_TRUE(std::all_of(zeros.begin(), zeros.end(), [](u8 b) { return b == 0; }));
  Vec<u8> sevens = Vec<u8>::from_elem(7, 5);
  EXPECT_EQ(sevens, (Vec<u8>{7, 7, 7, 7, 7}));
  EXPECT_EQ(Vec<u8>::from_elem(0, 0).capacity(), 0u);
  EXPECT_EQ(Vec<u64>::from_elem(9, 3), (Vec<u64>{9, 9, 9}));

  Vec<Counted> v = Vec<Counted>::from_elem(Counted("x"), 3);
  EXPECT_EQ(v.capacity(), 3u);
  EXPECT_EQ(Counted::copies, 2);  // the last place takes the value itself
  EXPECT_EQ(Counted::live, 3);
  // Three places are added with two copies and the passed value itself, which takes the count from
  // 2 to 4.
  v.resize(6, Counted("y"));
  EXPECT_EQ(Counted::copies, 4);
  EXPECT_EQ(texts(v), (std::vector<std::string>{"x", "x", "x", "y", "y", "y"}));
  EXPECT_EQ(v.capacity(), 6u);  // doubling 3 meets the requirement exactly
  // The fill value is not needed when the length goes down. The temporary dies at the end of the
  // statement, so only the 2 kept elements stay live.
  v.resize(2, Counted("z"));
  EXPECT_EQ(texts(v), (std::vector<std::string>{"x", "x"}));
  EXPECT_EQ(Counted::live, 2);
}

TEST_F(VecCounted, DrainDropsTheRestAndClosesTheGap) {
  // Elements start up to end are drained, and taken_front and taken_back say how many are read
  // from each side before the Drain goes. In the third row a and e are handed out, and b, c and d
  // are left to its destructor.
  struct Case {
    usize start, end, taken_front, taken_back;
    std::vector<std::string> handed_out, left;
  } cases[] = {
      {1, 3, 2, 0, {"b", "c"}, {"a", "d", "e"}},
      {1, 3, 0, 0, {}, {"a", "d", "e"}},         // dropped unread
      {0, 5, 1, 1, {"a", "e"}, {}},              // all; the middle dropped by the Drain
      {2, 5, 0, 1, {"e"}, {"a", "b"}},           // no tail to move
      {2, 2, 0, 0, {}, {"a", "b", "c", "d", "e"}},  // empty range
      {0, 2, 1, 0, {"a"}, {"c", "d", "e"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
    Vec<Counted> v = make({"a", "b", "c", "d", "e"});
    std::vector<std::string> out;
    {
      // The inner scope ends the Drain before the checks below. Its destructor drops what was not
      // read and moves the tail down: for 1..3, d and e go to indexes 1 and 2.
      auto d = v.drain(c.start, c.end);
      // The vector is cut to the start of the range while the Drain lives, so places whose
      // elements have been moved out cannot be reached through it.
      EXPECT_EQ(v.len(), c.start);
      EXPECT_EQ(d.len(), c.end - c.start);
      for (usize i = 0; i < c.taken_front; ++i) out.push_back(d.next().unwrap().text);
      for (usize i = 0; i < c.taken_back; ++i) out.push_back(d.next_back().unwrap().text);
    }
    EXPECT_EQ(out, c.handed_out);
    EXPECT_EQ(texts(v), c.left);
    EXPECT_EQ(Counted::live, static_cast<int>(c.left.size()));
    EXPECT_EQ(Counted::copies, 0);
  }
}

TEST_F(VecCounted, DrainByRangeForMovesElementsOut) {
  Vec<Counted> v = make({"a", "b", "c", "d"});
  std::vector<std::string> out;
  // The temporary Drain lives until the loop ends, so the vector is whole again when its texts are
  // compared.
  for (auto&& c : v.drain_from(2)) out.push_back(std::move(c.text));
  EXPECT_EQ(out, (std::vector<std::string>{"c", "d"}));
  EXPECT_EQ(texts(v), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Counted::copies, 0);
  {
    auto d = v.drain();
    auto moved = std::move(d);  // only the moved-to Drain restores the vector
    EXPECT_EQ(moved.as_slice().len(), 2u);
  }
  // Neither Drain handed out an element, yet draining the full range still empties the vector.
  EXPECT_TRUE(v.is_empty());
}

TEST(VecOps, DrainDebugShowsWhatIsLeft) {
  Vec<int> v{1, 2, 3, 4};
  auto d = v.drain_to(3);
  d.next();
  EXPECT_EQ(test_support::format_with<fmt::Debug>(d, [](fmt::Formatter&) {}), "Drain([2, 3])");
  // The range starts at 0, so the vector shows no elements while d is alive. The 4 behind the
  // range comes back only when d is destroyed.
  EXPECT_EQ(test_support::format_with<fmt::Debug>(v, [](fmt::Formatter&) {}), "[]");
}

TEST_F(VecCounted, RetainCallsInOrderAndDropsRejectedLast) {
  Vec<Counted> v = make({"a", "B", "c", "D", "e"});
  std::vector<std::string> seen;
  int live_at_end_of_walk = 0;
  v.retain([&](const Counted& c) {
    seen.push_back(c.text);
    // The fifth call is the last one. B and D were rejected on earlier calls, so an early drop
    // would make this count less than 5.
    if (seen.size() == 5) live_at_end_of_walk = Counted::live;
    return std::islower(c.text[0]) != 0;
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "B", "c", "D", "e"}));
  EXPECT_EQ(live_at_end_of_walk, 5);  // nothing dropped during the walk
  EXPECT_EQ(texts(v), (std::vector<std::string>{"a", "c", "e"}));
  EXPECT_EQ(Counted::live, 3);
  EXPECT_EQ(Counted::copies, 0);
  v.retain([](const Counted&) { return false; });
  EXPECT_TRUE(v.is_empty());
}

TEST_F(VecCounted, SplitOffMovesTheTail) {
  Vec<Counted> v = make({"a", "b", "c"});
  usize cap = v.capacity();
  Vec<Counted> tail = v.split_off(1);
  EXPECT_EQ(texts(v), (std::vector<std::string>{"a"}));
  EXPECT_EQ(texts(tail), (std::vector<std::string>{"b", "c"}));
  // The tail gets a block of just its own length, while v keeps the block it had.
  EXPECT_EQ(tail.capacity(), 2u);
  EXPECT_EQ(v.capacity(), cap);
  // Splitting at the length is allowed and gives an empty tail; only an index beyond it panics.
  EXPECT_TRUE(v.split_off(1).is_empty());
  EXPECT_EQ(Counted::copies, 0);
}

TEST(VecOps, RawPartsAndBoxedSlices) {
  Vec<u32> v{1, 2, 3};
  v.reserve(10);
  // Ownership of the block passes to ptr here, and v becomes empty. Nothing frees the block until
  // from_raw_parts takes it back with the same length and capacity.
  auto [ptr, len, cap] = std::move(v).into_raw_parts();
  EXPECT_EQ(len, 3u);
  // The reserve needed 3 + 10 slots, more than the 6 that doubling gives.
  EXPECT_EQ(cap, 13u);
  EXPECT_EQ(v.capacity(), 0u);
  Vec<u32> back = Vec<u32>::from_raw_parts(ptr, len, cap);
  EXPECT_EQ(back, (Vec<u32>{1, 2, 3}));

  pilv::Box<u32[]> boxed = std::move(back).into_boxed_slice();
  EXPECT_EQ(boxed.len(), 3u);
  boxed[1] = 20;
  const u32 want[] = {1, 20, 3};
  EXPECT_EQ(boxed.as_slice(), Slice<const u32>(want));
  pilv::Box<u32[]> copy = boxed.clone();
  EXPECT_NE(copy.as_ptr(), boxed.as_ptr());
  const u32* block = boxed.as_ptr();
  // Boxing already cut the block to 3 slots, so the vector can take it over as it stands, with
  // capacity equal to length.
  Vec<u32> again = std::move(boxed).into_vec();
  EXPECT_EQ(again.as_ptr(), block);  // no copy
  EXPECT_EQ(again.capacity(), 3u);   // shrunk to the length before boxing
  EXPECT_EQ(test_support::format_with<fmt::Debug>(copy, [](fmt::Formatter&) {}), "[1, 20, 3]");

  Vec<u32> empty = Vec<u32>::with_capacity(8);
  pilv::Box<u32[]> none = std::move(empty).into_boxed_slice();
  EXPECT_TRUE(none.is_empty());
  // An empty box holds no block, and its pointer is the alignment of u32.
  EXPECT_EQ(reinterpret_cast<usize>(none.as_ptr()), 4u);  // the block was freed
}

TEST(VecOps, ComparisonAndSlices) {
  // The first differing element decides, so {2} is greater than {1, 9}. If there is none, the
  // shorter vector is the lesser.
  EXPECT_LT((Vec<int>{1, 2}), (Vec<int>{1, 3}));
  EXPECT_LT((Vec<int>{1, 2}), (Vec<int>{1, 2, 0}));
  EXPECT_GT((Vec<int>{2}), (Vec<int>{1, 9}));
  EXPECT_EQ((Vec<int>{1, 2}) <=> (Vec<int>{1, 2}), std::strong_ordering::equal);
  int xs[] = {4, 5};
  Vec<int> v = Vec<int>::from(Slice<const int>(xs));
  EXPECT_EQ(v.capacity(), 2u);
  EXPECT_TRUE(v == Slice<int>(xs));
  EXPECT_EQ(test_support::format_with<fmt::Debug>(v, [](fmt::Formatter&) {}), "[4, 5]");
}

TEST(VecDeathTest, RangeAndSplitMessages) {
  Vec<int> v{1, 2, 3};
  EXPECT_DEATH(v.drain(2, 1), test_support::panic_regex("slice index starts at 2 but ends at 1"));
  EXPECT_DEATH(v.drain(1, 4), test_support::panic_regex("range end index 4 out of range for slice of length 3"));
  // An open range ends at the length, so this is 5..3 and fails because the start lies after the
  // end, not because the end is out of range.
  EXPECT_DEATH(v.drain_from(5), test_support::panic_regex("slice index starts at 5 but ends at 3"));
  EXPECT_DEATH(v.split_off(4), test_support::panic_regex("`at` split index (is 4) should be <= len (is 3)"));
}

// The source of a move may be an element of the vector it replaces.
TEST(VecOps, MoveAssignFromItsOwnElement) {
  struct Tree {
    Vec<Tree> children;
  };
  Vec<Tree> forest;
  forest.push(Tree{});
  forest[0].children.push(Tree{});
  forest[0].children.push(Tree{});
  // The source lies inside the block that forest is about to give up. Its contents must be taken
  // over before the old elements are destroyed, or they would go with their parent.
  forest = std::move(forest[0].children);
  EXPECT_EQ(forest.len(), 2u);
  EXPECT_TRUE(forest[1].children.is_empty());
}

// A copy that panics half-way through a constructor leaves no element alive.
TEST_F(VecCounted, ConstructorWhoseCopyPanicsLeaksNothing) {
  Vec<Counted> source = make({"a", "b", "c"});
  // The iterators of a list cannot be subtracted, so the last row builds a vector without its
  // length being known from the iterators.
  std::list<Counted> list(source.begin(), source.end());
  struct Case {
    const char* name;
    std::function<void()> build;
  } cases[] = {
      {"copy", [&] { Vec<Counted> v(source); }},
      {"initializer list", [] { Vec<Counted> v{Counted("x"), Counted("y"), Counted("z")}; }},
      {"random-access pair", [&] { Vec<Counted> v(source.begin(), source.end()); }},
      {"forward pair", [&] { Vec<Counted> v(list.begin(), list.end()); }},
  };
  // The source and the list hold three elements each, so the baseline is 6.
  int before = Counted::live;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Counted::copies = 0;
    // Two elements are already built when the third copy throws, and the constructor has to
    // destroy both. The vector's own destructor does not run for an object that was never
    // finished.
    Counted::throwing_copy = 3;
    EXPECT_THROW(c.build(), int);
    EXPECT_EQ(Counted::live, before);
  }
  Counted::throwing_copy = 0;
}

namespace {

// An element whose move constructor may throw, as C++ allows: the k-th
// copy or move from arming throws. `Copyable` picks whether a copy exists,
// which is what lets the vector keep its elements intact.
template <bool Copyable>
struct Fragile {
  // Each instantiation has its own pair of static counters, so the copyable and the move-only
  // variant do not disturb each other.
  static inline int live = 0;
  static inline int countdown = 0;  // 0: never throw
  std::string text;                 // moving it by bytes, or twice, shows under ASan
  explicit Fragile(std::string t) : text(std::move(t)) { ++live; }
  // The comma expression runs tick before text is built, so a throw leaves the source untouched
  // and live not yet raised.
  Fragile(const Fragile& o)
    requires Copyable
      : text((tick(), o.text)) {
    ++live;
  }
  // There is no noexcept here, so the vector can tell at compile time that a move may fail.
  Fragile(Fragile&& o) : text((tick(), std::move(o.text))) { ++live; }
  // The assignments do not tick and leave live alone, so the countdown is spent on constructions
  // only.
  Fragile& operator=(const Fragile&) = default;
  Fragile& operator=(Fragile&&) = default;
  ~Fragile() { --live; }
  // Throws once, when the countdown reaches 0. With 2 the first call passes and the second throws;
  // later calls find 0 and pass.
  static void tick() {
    if (countdown > 0 && --countdown == 0) throw 1;
  }
};

template <class F>
std::vector<std::string> texts_of(const Vec<F>& v) {
  std::vector<std::string> out;
  for (const F& e : v) out.push_back(e.text);
  return out;
}

template <class F>
struct FragileCase {
  const char* name;
  std::function<void(Vec<F>&)> op;
  std::vector<std::string> after;  // the contents when nothing throws
  std::function<void(Vec<F>&)> setup;  // before anything may throw; may be empty
};

template <class F>
std::vector<FragileCase<F>> fragile_cases() {
  // Building an element from a string does not tick, so the countdown is left for the copies and
  // moves of the operation under test.
  auto e = [](const char* t) { return F(std::string(t) + " is long enough to live on the heap"); };
  // The contents expected start from a, b, c, d. swap_remove(0) brings d to the front. The setup
  // of the last row cuts the length to 3 in a block of 4, so that shrink_to_fit has a slot to give
  // back.
  return {
      {"push into a full vector", [=](Vec<F>& v) { v.push(e("e")); }, {"a", "b", "c", "d", "e"}, {}},
      {"reserve", [](Vec<F>& v) { v.reserve(10); }, {"a", "b", "c", "d"}, {}},
      {"insert at the front", [=](Vec<F>& v) { v.insert(0, e("z")); }, {"z", "a", "b", "c", "d"}, {}},
      {"remove", [](Vec<F>& v) { (void)v.remove(1); }, {"a", "c", "d"}, {}},
      {"swap_remove", [](Vec<F>& v) { (void)v.swap_remove(0); }, {"d", "b", "c"}, {}},
      {"swap_remove of the last", [](Vec<F>& v) { (void)v.swap_remove(3); }, {"a", "b", "c"}, {}},
      {"retain", [](Vec<F>& v) { v.retain([](const F& x) { return x.text[0] != 'b'; }); }, {"a", "c", "d"}, {}},
      {"split_off", [](Vec<F>& v) { (void)v.split_off(1); }, {"a"}, {}},
      {"drain", [](Vec<F>& v) { (void)v.drain(1, 3); }, {"a", "d"}, {}},
      {"drain to the end", [](Vec<F>& v) { (void)v.drain_from(2); }, {"a", "b"}, {}},
      {"shrink_to_fit", [](Vec<F>& v) { v.shrink_to_fit(); }, {"a", "b", "c"}, [](Vec<F>& v) { v.truncate(3); }},
  };
}

// a b c d in a vector of capacity exactly 4.
template <class F>
Vec<F> fragile_four() {
  // The four elements fill the block, so the push, insert and reserve rows have to bring them all
  // into a new one.
  Vec<F> v = Vec<F>::with_capacity(4);
  for (const char* t : {"a", "b", "c", "d"}) v.push(F(std::string(t) + " is long enough to live on the heap"));
  return v;
}

// Compares by first letter, because the rest of the text is the same in all the elements built
// here.
template <class F>
std::vector<std::string> heads(const Vec<F>& v) {
  std::vector<std::string> out;
  for (const std::string& t : texts_of(v)) out.push_back(t.substr(0, 1));
  return out;
}

}  // namespace

// Without a throw the moving operations give their usual results.
TEST(VecThrowingMoves, OperationsGiveTheirResults) {
  using F = Fragile<false>;
  for (const FragileCase<F>& c : fragile_cases<F>()) {
    SCOPED_TRACE(c.name);
    {
      Vec<F> v = fragile_four<F>();
      if (c.setup) c.setup(v);
      c.op(v);
      EXPECT_EQ(heads(v), c.after);
      // The operations discard what they take out, so the live objects are those still in the
      // vector.
      EXPECT_EQ(F::live, static_cast<int>(v.len()));
    }
    EXPECT_EQ(F::live, 0);
  }
  // An end of 3 leaves d as a tail to move down, and an end of 4 leaves no tail. The range starts
  // at 1, so it holds end - 1 elements.
  for (usize end : {3, 4}) {
    SCOPED_TRACE(end);
    Vec<F> v = fragile_four<F>();
    std::vector<std::string> drained;
    for (auto&& x : v.drain(1, end)) drained.push_back(x.text.substr(0, 1));
    EXPECT_EQ(drained.front(), "b");
    EXPECT_EQ(drained.size(), end - 1);
    EXPECT_EQ(heads(v).back(), end == 3 ? "d" : "a");
  }
}

// A throw from any copy or move leaves the vector as it was when elements
// can be copied (they are copied, not moved), and whole otherwise: no slot
// is lost, doubled or leaked.
TEST(VecThrowingMoves, AThrowLeavesTheVectorWhole) {
  // The tag carries the element type as an ordinary argument, so one lambda serves both variants.
  auto run = [&](auto tag) {
    using F = typename decltype(tag)::type;
    constexpr bool copyable = std::is_copy_constructible_v<F>;
    for (const FragileCase<F>& c : fragile_cases<F>()) {
      // Some operations make fewer than k copies or moves. They finish without a throw and are
      // held to their normal result instead.
      for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(std::string(c.name) + (copyable ? ", copyable" : ", move-only") + ", throw " +
                     std::to_string(k));
        {
          Vec<F> v = fragile_four<F>();
          if (c.setup) c.setup(v);
          const std::vector<std::string> before = heads(v);
          // Armed only once the vector is built and its setup has run, since both may copy or move
          // elements and would use up the countdown.
          F::countdown = k;
          bool threw = false;
          try {
            c.op(v);
          } catch (int) {
            threw = true;
          }
          // Disarmed before the checks and before the vector is destroyed.
          F::countdown = 0;
          if (threw) {
            // The length is kept for both variants. The contents are compared only for copyable
            // elements, because elements already moved from may have lost their text.
            EXPECT_EQ(v.len(), before.size());
            if (copyable) {
              EXPECT_EQ(heads(v), before);
            }
          } else {
            EXPECT_EQ(heads(v), c.after);
          }
          // After a throw this catches an element that was leaked or destroyed twice, even where
          // the contents are not compared.
          EXPECT_EQ(F::live, static_cast<int>(v.len()));
        }
        EXPECT_EQ(F::live, 0);
      }
    }
  };
  run(std::type_identity<Fragile<true>>{});
  run(std::type_identity<Fragile<false>>{});
}
