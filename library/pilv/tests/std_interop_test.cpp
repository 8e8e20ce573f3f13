// The heap layer's types with the C++ standard library: nothrow
// destruction (which every standard container and algorithm assumes), Vec
// as a contiguous range, and std::hash.
#include <algorithm>
#include <functional>
#include <iterator>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include <gtest/gtest.h>

#include "pilv/boxed.hpp"
#include "pilv/boxed/any_box.hpp"
#include "pilv/boxed/fn_once.hpp"
#include "pilv/string.hpp"
#include "pilv/sync/arc.hpp"
#include "pilv/vec.hpp"
#include "vesh/option.hpp"

using pilv::String;
using pilv::Vec;

namespace {

// Recursive types name the container while the element is incomplete.
struct Tree {
  int value;
  Vec<Tree> children;
};
struct List {
  int value;
  // The Box puts the next node on the heap, so a List has a finite size; None ends the chain.
  vesh::Option<pilv::Box<List>> next;
};
struct Shared {
  vesh::Option<pilv::Arc<Shared>> next;
};

// One byte wide and scoped, so it does not convert to an integer by itself. VectorHashes uses it
// as an element type.
enum class Colour : unsigned char { Red, Green };

// Equal values must hash alike.
template <class T>
void expect_hash_agrees(const T& a, const T& b) {
  // Checked first, since hashes of unequal values say nothing here. A failed ASSERT returns from
  // this helper, not from the test that called it.
  ASSERT_TRUE(a == b);
  EXPECT_EQ(std::hash<T>{}(a), std::hash<T>{}(b));
}

}  // namespace

// Each of these failed to compile while the library's destructors were
// declared to throw.
static_assert(std::is_nothrow_destructible_v<String>);
static_assert(std::is_nothrow_destructible_v<Vec<String>>);
static_assert(std::is_nothrow_destructible_v<pilv::Box<String>>);
static_assert(std::is_nothrow_destructible_v<pilv::Box<String[]>>);
static_assert(std::is_nothrow_destructible_v<pilv::Box<vesh::str>>);
static_assert(std::is_nothrow_destructible_v<pilv::Arc<String>>);
static_assert(std::is_nothrow_destructible_v<pilv::Cow<vesh::str>>);
static_assert(std::is_nothrow_destructible_v<pilv::AnyBox>);
static_assert(std::is_nothrow_destructible_v<pilv::FnOnceBox>);
static_assert(std::is_nothrow_destructible_v<pilv::vec::Drain<String>>);
// Dropping a Drain is what takes its range out of the String, so this destructor does real work
// and still may not throw.
static_assert(std::is_nothrow_destructible_v<pilv::string::Drain>);
// Tree, List and Shared declare no destructor, so theirs is nothrow just when those of their
// members are.
static_assert(std::is_nothrow_destructible_v<Tree>);
static_assert(std::is_nothrow_destructible_v<List>);
static_assert(std::is_nothrow_destructible_v<Shared>);
// Move assignment has to give up the strings the target held before, so it too depends on
// destruction that does not throw.
static_assert(std::is_nothrow_move_assignable_v<Vec<String>>);
static_assert(std::default_initializable<Tree>);

static_assert(std::ranges::contiguous_range<Vec<int>>);
// A const Vec must be a range as well, or functions taking a const reference could not iterate it.
static_assert(std::ranges::contiguous_range<const Vec<String>>);
static_assert(std::ranges::sized_range<Vec<int>>);
// Asks that elements can be moved and swapped through the iterator and compared with less-than,
// which std::ranges::sort below needs.
static_assert(std::sortable<Vec<String>::iterator>);
static_assert(std::totally_ordered<String>);

TEST(StdInterop, RecursiveTypesBuildAndDrop) {
  Tree root{1, {}};
  root.children.push(Tree{2, {}});
  // The child is reached through the parent after the push that stored it, so the index refers to
  // the element in its final place.
  root.children[0].children.push(Tree{3, {}});
  List list{1, pilv::Box<List>(List{2, vesh::None})};
  EXPECT_EQ(root.children[0].children[0].value, 3);
  EXPECT_EQ(list.next.unwrap()->value, 2);
}

TEST(StdInterop, AlgorithmsOverAVectorOfStrings) {
  Vec<String> words;
  // apple appears twice so that equal_range and unique below have a duplicate to find.
  for (const char* w : {"pear", "apple", "fig", "banana", "apple"}) words.push(String(w));
  std::ranges::sort(words);
  Vec<String> sorted;
  for (const char* w : {"apple", "apple", "banana", "fig", "pear"}) sorted.push(String(w));
  EXPECT_EQ(words, sorted);

  std::sort(words.begin(), words.end(), std::greater<>{});
  EXPECT_EQ(words[0], "pear");
  // Sorting by length gives fig (3), pear (4), the two apples (5) and banana (6), so the ends are
  // fig and banana.
  std::ranges::stable_sort(words, {}, [](const String& s) { return s.len(); });
  EXPECT_EQ(words[0], "fig");
  EXPECT_EQ(words[4], "banana");
  // (The range forms that return a subrange trip clang++ 14 over
  // libstdc++ 12, with standard containers as well.)
  auto [first, last] = std::equal_range(sorted.begin(), sorted.end(), String("apple"));
  EXPECT_EQ(last - first, 2);
  // unique shifts the kept words forward and returns their new end, one short of the old one. It
  // does not shrink the Vec: sorted still has five elements, and the first four are apple, banana,
  // fig, pear.
  EXPECT_EQ(sorted.end() - std::unique(sorted.begin(), sorted.end()), 1);
  EXPECT_EQ(std::ranges::find(sorted, String("fig")) - sorted.begin(), 2);  // after unique

  // The span points into sorted and owns nothing, so sorted must neither grow nor go away while it
  // is used.
  std::span<const String> view(sorted);
  EXPECT_EQ(view.size(), sorted.len());
  EXPECT_EQ(std::size(sorted), sorted.len());
  EXPECT_EQ(std::data(sorted), sorted.as_ptr());
}

// Holders of the same text must share one hash, as a lookup by another type hashes the argument
// and compares it with a stored String's hash. The std::string line ties that hash to the standard
// library's own.
TEST(StdInterop, TextHashesAgreeAcrossHolders) {
  const char* text = "some words, long enough to live on the heap";
  String s(text);
  pilv::Box<vesh::str> boxed = String(text).into_boxed_str();
  pilv::Cow<vesh::str> borrowed(vesh::str{text});
  pilv::Cow<vesh::str> owned{String(text)};
  std::size_t h = std::hash<vesh::str>{}(text);
  EXPECT_EQ(std::hash<String>{}(s), h);
  EXPECT_EQ(std::hash<pilv::Box<vesh::str>>{}(boxed), h);
  EXPECT_EQ(std::hash<pilv::Cow<vesh::str>>{}(borrowed), h);
  EXPECT_EQ(std::hash<pilv::Cow<vesh::str>>{}(owned), h);
  EXPECT_EQ(std::hash<std::string>{}(text), h);
  EXPECT_EQ(std::hash<String>{}(String(text)), h);  // a temporary is hashed, not borrowed
  EXPECT_NE(std::hash<String>{}(String("other")), h);

  std::unordered_map<String, int> counts;
  // The first use of a key creates a count of 0, so a ends at 2 and b at 1.
  for (const char* w : {"a", "b", "a"}) counts[String(w)] += 1;
  EXPECT_EQ(counts[String("a")], 2);
  // Transparent lookup: no String is made to find one.
  std::unordered_map<String, int, std::hash<String>, std::equal_to<>> by_text;
  // Transparent lookup needs both the hash and std::equal_to<> to allow it; with the default
  // equality, find would take a String.
  by_text.emplace(String("key"), 7);
  EXPECT_EQ(by_text.find(vesh::str("key"))->second, 7);
  // The elements are views, so their text must outlive the set; string literals do.
  std::unordered_set<vesh::str> seen{"x", "y"};
  EXPECT_TRUE(seen.contains("y"));
}

TEST(StdInterop, VectorHashes) {
  expect_hash_agrees(Vec<int>{1, 2, 3}, Vec<int>{1, 2, 3});
  expect_hash_agrees(Vec<String>{String("a"), String("b")}, Vec<String>{String("a"), String("b")});
  expect_hash_agrees(Vec<double>{0.0}, Vec<double>{-0.0});  // equal, though their bytes differ
  expect_hash_agrees(Vec<Colour>{Colour::Green}, Vec<Colour>{Colour::Green});
  // The order of the elements must enter the hash.
  EXPECT_NE(std::hash<Vec<int>>{}(Vec<int>{1, 2}), std::hash<Vec<int>>{}(Vec<int>{2, 1}));
  // Both vectors hold the same bytes in a row, ab, and differ in where the elements end, so the
  // boundaries must enter the hash too.
  EXPECT_NE(std::hash<Vec<String>>{}(Vec<String>{String("ab"), String("")}),
            std::hash<Vec<String>>{}(Vec<String>{String(""), String("ab")}));
  EXPECT_EQ(std::hash<pilv::Box<int[]>>{}(Vec<int>{4, 5}.clone().into_boxed_slice()),
            std::hash<Vec<int>>{}(Vec<int>{4, 5}));

  std::unordered_set<Vec<int>> seen;
  seen.insert(Vec<int>{1, 2});
  EXPECT_TRUE(seen.contains(Vec<int>{1, 2}));
  EXPECT_FALSE(seen.contains(Vec<int>{1}));
  // Without a hash of the element there is none of the vector.
  struct NoHash {};
  // The standard makes a disabled std::hash not default-constructible, so this sees that it is
  // disabled without trying to call it.
  static_assert(!std::is_default_constructible_v<std::hash<Vec<NoHash>>>);
}
