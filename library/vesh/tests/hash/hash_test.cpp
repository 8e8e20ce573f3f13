/*
 * Checks the exact bytes that values feed to a hasher, since those bytes decide the hash. Recorder
 * stands in for a real hasher and keeps what it is given; fed returns those bytes for one value,
 * while word and cat build the expected ones. Further tests check that integer shortcuts feed the
 * same bytes, that neighbouring parts stay distinct and which types are hashable at all. The last
 * one ties hash_one to SipHasher13 run by hand on the same bytes.
 */
#include "vesh/hash/hash.hpp"

#include <gtest/gtest.h>

#include <tuple>
#include <utility>
#include <vector>

#include "vesh/hash/sip.hpp"
#include "vesh/hash/std_tuple.hpp"
#include "vesh/str.hpp"

using vesh::u8;
using vesh::usize;
using vesh::hash::Hash;
using vesh::hash::Hashable;

namespace {

// Records every byte written, so a test sees exactly what a value feeds.
struct Recorder {
  std::vector<u8> bytes;
  void write(vesh::Slice<const u8> b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
  // Only completes the hasher interface; the tests compare the bytes, not this count.
  vesh::u64 finish() const { return bytes.size(); }
};

// A hasher with shortcuts for some widths: the shortcuts must see the same
// bytes as the plain writes.
struct RecorderWithShortcuts : Recorder {
  int shortcuts = 0;
  // Splits the integer low byte first, as the plain write would deliver it, and counts the call so
  // that a test can tell the shortcut was taken.
  void write_u16(vesh::u16 x) {
    ++shortcuts;
    u8 b[2] = {u8(x), u8(x >> 8)};
    write(vesh::Slice<const u8>(b, 2));
  }
  void write_u64(vesh::u64 x) {
    ++shortcuts;
    for (int i = 0; i < 8; ++i) bytes.push_back(u8(x >> (8 * i)));
  }
};

// Taking the value by reference keeps an array an array: for xs, T is int[2] and not a pointer.
template <class T>
std::vector<u8> fed(const T& value) {
  Recorder r;
  Hash<T>::hash(value, r);
  return r.bytes;
}

// A usize as eight bytes, lowest first, so word(2) is 2 and seven zeros. Lengths and the tags of
// Option are fed in this form. The shift reaches 56, so usize must be 64 bits wide.
std::vector<u8> word(usize n) {
  std::vector<u8> out;
  for (int i = 0; i < 8; ++i) out.push_back(u8(n >> (8 * i)));
  return out;
}

std::vector<u8> cat(std::initializer_list<std::vector<u8>> parts) {
  std::vector<u8> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The enum feeds its underlying u16, so 0x0102 gives the bytes 02 01.
enum class Colour : vesh::u16 { Red = 0x0102 };

// A user type takes part through a hash member that feeds its fields in order, with no length or
// marker of its own.
struct Point {
  int x, y;
  template <class H>
  void hash(H& state) const {
    Hash<int>::hash(x, state);
    Hash<int>::hash(y, state);
  }
};

struct Opaque {};

}  // namespace

// Integers feed their bytes lowest first, so the i16 -2, 0xFFFE, gives FE FF. A str ends with
// 0xFF, a byte that UTF-8 text cannot contain. Slices and arrays begin with their number of
// elements, while pairs and tuples, whose size the type fixes, feed just their parts.
TEST(Hash, EachVocabularyValueFeedsItsDocumentedBytes) {
  const int xs[] = {1, 2};
  struct Case {
    const char* what;
    std::vector<u8> got;
    std::vector<u8> want;
  } cases[] = {
      {"u8", fed(u8{0xAB}), {0xAB}},
      {"i16 -2", fed(vesh::i16{-2}), {0xFE, 0xFF}},
      {"u32", fed(vesh::u32{0x01020304}), {4, 3, 2, 1}},
      {"u128", fed(vesh::u128{1} << 64), {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
      {"bool", fed(true), {1}},
      {"char32_t", fed(U'é'), {0xE9, 0, 0, 0}},
      {"enum", fed(Colour::Red), {0x02, 0x01}},
      {"unit", fed(vesh::Unit{}), {}},
      {"str", fed(vesh::str("ab")), {'a', 'b', 0xFF}},
      {"empty str", fed(vesh::str("")), {0xFF}},
      {"slice", fed(vesh::Slice<const int>(xs)), cat({word(2), {1, 0, 0, 0, 2, 0, 0, 0}})},
      {"array", fed(xs), cat({word(2), {1, 0, 0, 0, 2, 0, 0, 0}})},
      {"None", fed(vesh::Option<u8>()), word(0)},
      {"Some", fed(vesh::Some(u8{7})), cat({word(1), {7}})},
      {"pair", fed(std::pair<u8, vesh::str>(1, "a")), {1, 'a', 0xFF}},
      {"tuple", fed(std::tuple<u8, u8, bool>(1, 2, false)), {1, 2, 0}},
      {"empty tuple", fed(std::tuple<>()), {}},
      {"user type", fed(Point{1, -1}), {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.got, c.want);
  }
}

// A slice of integers goes in one write; a slice of other values element by
// element. Both must feed what the elements feed one by one.
TEST(Hash, SlicesOfIntegersAndOfOtherValuesFeedTheSameAsTheirElements) {
  const vesh::u16 ints[] = {0x0102, 0x0304, 0x0506};
  const Point points[] = {{1, 2}, {3, 4}};
  // The expected bytes start with the length, 3, and then take each element as it would feed
  // alone.
  std::vector<u8> one_by_one = word(3);
  for (auto v : ints) {
    auto b = fed(v);
    one_by_one.insert(one_by_one.end(), b.begin(), b.end());
  }
  EXPECT_EQ(fed(vesh::Slice<const vesh::u16>(ints)), one_by_one);
  EXPECT_EQ(fed(vesh::Slice<const Point>(points)), cat({word(2), fed(points[0]), fed(points[1])}));
}

TEST(Hash, ShortcutsOfAHasherAreUsedAndFeedTheSameBytes) {
  RecorderWithShortcuts r;
  Hash<vesh::u16>::hash(0x0102, r);
  Hash<vesh::u64>::hash(3, r);
  Hash<vesh::u32>::hash(0x0a0b0c0d, r);  // no shortcut: plain bytes
  EXPECT_EQ(r.shortcuts, 2);
  EXPECT_EQ(r.bytes, cat({{2, 1}, word(3), {0x0d, 0x0c, 0x0b, 0x0a}}));
}

// Composite values whose parts could run together must still differ.
TEST(Hash, PartsOfCompositeValuesDoNotRunTogether) {
  using P = std::pair<vesh::str, vesh::str>;
  // The end marks tell them apart: ab FF c FF against a FF bc FF.
  EXPECT_NE(fed(P("ab", "c")), fed(P("a", "bc")));
  const int one[] = {1};
  using S = std::pair<vesh::Slice<const int>, vesh::Slice<const int>>;
  // Both sides hold the single element 1. Only the lengths, 1 then 0 against 0 then 1, show which
  // slice it is in.
  EXPECT_NE(fed(S(vesh::Slice<const int>(one), vesh::Slice<const int>())),
            fed(S(vesh::Slice<const int>(), vesh::Slice<const int>(one))));
  // An outer None feeds one tag of 0, while Some(None) feeds the tag 1 and then 0.
  EXPECT_NE(fed(vesh::Option<vesh::Option<u8>>(vesh::None)),
            fed(vesh::Option<vesh::Option<u8>>(vesh::Option<u8>(vesh::None))));
}

// Wrappers follow their contents: Option<double> and a pair with Opaque are not hashable because
// double and Opaque are not.
TEST(Hash, OnlyTypesThatTakePartAreHashable) {
  static_assert(Hashable<int> && Hashable<vesh::str> && Hashable<Point> && Hashable<const char*>);
  static_assert(Hashable<vesh::Option<vesh::Slice<const Point>>>);
  static_assert(!Hashable<double> && !Hashable<Opaque> && !Hashable<vesh::Option<double>>);
  static_assert(!Hashable<std::pair<int, Opaque>>);
  static_assert(vesh::hash::Hasher<vesh::hash::sip::SipHasher13> && !vesh::hash::Hasher<Opaque>);
}

TEST(Hash, HashOneUsesAFreshHasherEachTime) {
  vesh::hash::BuildHasherDefault<vesh::hash::sip::SipHasher13> builder;
  // Two equal results from one builder show that the first call left no state behind for the
  // second.
  vesh::u64 a = vesh::hash::hash_one(builder, vesh::str("key"));
  EXPECT_EQ(vesh::hash::hash_one(builder, vesh::str("key")), a);
  vesh::hash::sip::SipHasher13 h;
  // These four bytes are what the str "key" feeds, its text and the 0xFF end mark.
  h.write(vesh::Slice<const u8>(reinterpret_cast<const u8*>("key\xff"), 4));
  EXPECT_EQ(h.finish(), a);
}
