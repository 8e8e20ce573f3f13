// `str` and `Slice` meet the standard library: std::string and
// std::string_view convert to str (checked: their bytes come from outside)
// and str to std::string_view; standard containers and views convert to
// slices; a Slice is a contiguous range for the standard algorithms.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "panic_regex.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/slice.hpp"
#include "vesh/str.hpp"

using vesh::Slice;
using vesh::str;

namespace {
vesh::usize length(str s) { return s.len(); }
vesh::usize views(std::string_view s) { return s.size(); }
int sum(Slice<const int> s) {
  int total = 0;
  for (int x : s) total += x;
  return total;
}
}  // namespace

TEST(StdInterop, TextConvertsBothWays) {
  const std::string owned = "h\xc3\xa9llo";
  const std::string_view view = "xyz";
  str from_owned = owned;
  str from_view = view;
  EXPECT_EQ(from_owned.data(), owned.data());
  EXPECT_EQ(from_owned.len(), 6u);
  EXPECT_EQ(from_view.data(), view.data());
  EXPECT_EQ(length(owned), 6u);
  EXPECT_EQ(length(std::string_view("ab")), 2u);  // a temporary view still points at live text

  std::string_view back = from_owned;
  EXPECT_EQ(back.data(), owned.data());
  EXPECT_EQ(views(str("lit")), 3u);
  EXPECT_EQ(std::string(from_view), "xyz");

  // Comparisons in both orders, as text.
  EXPECT_TRUE(from_owned == owned && owned == from_owned && view == from_view);
  EXPECT_TRUE(str("abc") < std::string("abd") && std::string_view("b") > str("a"));
  EXPECT_FALSE(str("a") == std::string("a\0", 2));
}

TEST(StdInterop, TextThatIsNotUtf8PanicsAtTheConversion) {
  const std::string latin1 = "caf\xe9!";
  const int line = __LINE__ + 1;
  auto convert = [&] { return length(latin1); };
  EXPECT_DEATH((void)convert(),
               test_support::panic_regex("text converted to str is not UTF-8: invalid utf-8 sequence of 1 bytes from "
                                         "index 3") +
                   ".*std_interop_test\\.cpp:" + std::to_string(line) + ":");
  EXPECT_DEATH((void)length(std::string_view("\xe2\x82")), "incomplete utf-8 byte sequence from index 0");
}

TEST(StdInterop, ContainersAndViewsConvertToSlices) {
  std::vector<int> v = {1, 2, 3};
  const std::array<int, 2> a = {4, 5};
  const int c[] = {6, 7};
  EXPECT_EQ(sum(v), 6);
  EXPECT_EQ(sum(a), 9);
  EXPECT_EQ(sum(c), 13);
  EXPECT_EQ(sum(std::span<const int>(v).subspan(1)), 5);  // a temporary view is fine
  Slice<int> writable = v;
  writable[0] = 10;
  EXPECT_EQ(v[0], 10);
  Slice deduced(v);
  static_assert(std::is_same_v<decltype(deduced), Slice<int>>);
  Slice deduced_const(a);
  static_assert(std::is_same_v<decltype(deduced_const), Slice<const int>>);
  EXPECT_EQ(Slice<const char>(std::string_view("ab")).len(), 2u);
}

// A temporary owner would die under the view; a wrong element type or a
// mutable view of shared elements does not convert either.
static_assert(!std::is_convertible_v<std::string&&, str>);
static_assert(std::is_convertible_v<std::string&, str> && std::is_convertible_v<std::string_view&&, str>);
static_assert(std::is_convertible_v<str, std::string_view> && !std::is_convertible_v<str, std::string>);
static_assert(!std::is_convertible_v<std::vector<int>&&, Slice<const int>>);
static_assert(!std::is_convertible_v<std::array<int, 2>&&, Slice<const int>>);
static_assert(!std::is_convertible_v<const std::vector<int>&, Slice<int>>);
static_assert(!std::is_convertible_v<std::vector<long>&, Slice<const int>>);
static_assert(std::is_convertible_v<std::span<int>&&, Slice<int>>);

TEST(StdInterop, SliceIsAContiguousRange) {
  static_assert(std::ranges::contiguous_range<Slice<int>> && std::ranges::sized_range<Slice<const int>>);
  std::vector<int> v = {3, 1, 2};
  Slice<int> s = v;
  std::ranges::sort(s);
  EXPECT_EQ(v, (std::vector<int>{1, 2, 3}));
  std::span<const int> span = s;
  EXPECT_EQ(span.data(), v.data());
  EXPECT_EQ(span.size(), 3u);
  EXPECT_EQ(std::ranges::find(s, 2) - s.begin(), 1);
}
