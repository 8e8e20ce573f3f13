/*
 * Drives Box through construction in place, moves, a raw-pointer round trip, over-aligned and
 * zero-sized values, cloning, formatting and a recursive type. Two of the helper types keep a
 * static count of living objects, raised by their constructors and lowered by their destructors.
 * The ownership checks read that count inside a scope and again after it closes, when it must be
 * back at 0.
 */
#include <string>

#include <gtest/gtest.h>

#include "pilv/boxed.hpp"
#include "pilv/vec.hpp"
#include "test_sink.hpp"
#include "vesh/fmt/num.hpp"

using namespace vesh;
using pilv::Box;

namespace {

struct Tracked {
  static inline int live = 0;
  std::string name;
  int a, b;
  Tracked(std::string n, int x, int y) : name(std::move(n)), a(x), b(y) { ++live; }
  Tracked(Tracked&& o) noexcept : name(std::move(o.name)), a(o.a), b(o.b) { ++live; }
  ~Tracked() { --live; }
};

struct alignas(64) Wide {
  u8 bytes[64];
};

struct Empty {
  static inline int live = 0;
  Empty() { ++live; }
  ~Empty() { --live; }
};

// A list whose nodes own the next one through a Box.
struct ListNode {
  int value;
  // ListNode is still incomplete here, so the member compiles only while Vec and Box accept an
  // incomplete element type. An empty Vec ends the list.
  pilv::Vec<Box<ListNode>> next;
};

}  // namespace

TEST(Box, OwnsAndDestroysItsValue) {
  {
    auto b = Box<Tracked>::make("in place", 1, 2);
    EXPECT_EQ(Tracked::live, 1);
    EXPECT_EQ(b->name, "in place");
    (*b).a = 10;
    Box<Tracked> moved = std::move(b);
    EXPECT_EQ(b.get(), nullptr);
    EXPECT_EQ(moved->a, 10);
    moved = Box<Tracked>(Tracked("replacement", 3, 4));
    EXPECT_EQ(Tracked::live, 1);
    // into_raw gives up ownership without destroying the value, so the count stays at 1. from_raw
    // must take the pointer back, or the final count would not reach 0.
    Tracked* raw = Box<Tracked>::into_raw(std::move(moved));
    EXPECT_EQ(Tracked::live, 1);
    Box<Tracked> back = Box<Tracked>::from_raw(raw);
    EXPECT_EQ(back->name, "replacement");
  }
  EXPECT_EQ(Tracked::live, 0);
}

TEST(Box, AlignmentAndEmptyTypes) {
  Box<Wide> w = Box<Wide>::make();
  EXPECT_EQ(reinterpret_cast<usize>(w.get()) % 64, 0u);
  {
    Box<Empty> e = Box<Empty>::make();
    Box<Empty> f = Box<Empty>::make();
    // No memory: both live at the dangling address of their alignment.
    EXPECT_EQ(reinterpret_cast<usize>(e.get()), alignof(Empty));
    EXPECT_EQ(e.get(), f.get());
    EXPECT_EQ(Empty::live, 2);
  }
  EXPECT_EQ(Empty::live, 0);
}

TEST(Box, CloneFormattingAndRecursiveTypes) {
  Box<int> b(41);
  Box<int> c = b.clone();
  *c += 1;
  EXPECT_EQ(*b, 41);
  auto plain = [](fmt::Formatter&) {};
  EXPECT_EQ(test_support::format_with<fmt::Display>(c, plain), "42");
  Box<bool> s(true);
  EXPECT_EQ(test_support::format_with<fmt::Debug>(s, plain), "true");

  ListNode head{1, {}};
  head.next.push(Box<ListNode>(ListNode{2, {}}));
  head.next[0]->next.push(Box<ListNode>(ListNode{3, {}}));
  EXPECT_EQ(head.next[0]->next[0]->value, 3);
}
