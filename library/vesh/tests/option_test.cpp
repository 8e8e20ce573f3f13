/*
 * Checks Option where replacing, borrowing or moving its value is delicate: assignment from a
 * source that the old value itself owns, an old value whose destructor throws during assignment,
 * and access through named options as against temporaries. The borrowing rules for temporaries are
 * static_asserts, so breaking one stops the build rather than failing a test.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "vesh/option.hpp"

using vesh::None;
using vesh::Option;

namespace {

// A destructor that throws once armed, as a value whose clean-up panics.
struct ThrowsOnDrop {
  bool armed = false;
  explicit ThrowsOnDrop(bool a) : armed(a) {}
  // Disarms the source, so an armed value passed through temporaries throws from its final holder
  // and not from the emptied ones.
  ThrowsOnDrop(ThrowsOnDrop&& o) noexcept : armed(std::exchange(o.armed, false)) {}
  // Destructors are noexcept by default; without noexcept(false) the throw would end the process
  // before EXPECT_THROW could catch it.
  ~ThrowsOnDrop() noexcept(false) {
    if (armed) throw 1;
  }
};

// Copyable, and the only owner of the option behind it.
struct Node {
  std::string name;
  std::shared_ptr<Option<Node>> next;
};

Option<Node> list_of_two() {
  return Node{"first, long enough to be on the heap",
              std::make_shared<Option<Node>>(Node{"second, long enough to be on the heap", nullptr})};
}

}  // namespace

TEST(Option, AssignFromInsideTheOldValue) {
  Option<Node> moved = list_of_two();
  // The source lives in the heap option that the old node owns, so destroying the old value before
  // taking the new one would read freed memory.
  moved = std::move(*moved->next);
  EXPECT_EQ(moved->name, "second, long enough to be on the heap");

  Option<Node> copied = list_of_two();
  copied = *copied->next;
  EXPECT_EQ(copied->name, "second, long enough to be on the heap");
}

TEST(Option, AssignmentWhoseOldValuePanicsLeavesNone) {
  Option<ThrowsOnDrop> o = ThrowsOnDrop(true);
  EXPECT_THROW(o = Option<ThrowsOnDrop>(ThrowsOnDrop(false)), int);
  EXPECT_TRUE(o.is_none());
}

// Borrows of a temporary would dangle, so they do not compile; `*` of a
// temporary moves the value out instead of lending it.
template <class O>
concept BorrowsOfTemporaries = requires { std::declval<O&&>().as_ref(); } ||
                               requires { std::declval<O&&>().as_mut(); } ||
                               requires { std::declval<O&&>().get_or_insert(std::string()); };
static_assert(!BorrowsOfTemporaries<Option<std::string>>);
static_assert(requires(Option<std::string>& o, const Option<std::string>& c) {
  o.as_ref();
  o.as_mut();
  c.as_ref();
  o.get_or_insert(std::string());
});
static_assert(std::is_same_v<decltype(*std::declval<Option<std::string>>()), std::string>);
static_assert(std::is_same_v<decltype(*std::declval<Option<std::string>&>()), std::string&>);

TEST(Option, DereferencingATemporaryMovesTheValueOut) {
  Option<std::unique_ptr<int>> boxed = std::make_unique<int>(7);
  std::unique_ptr<int> taken = *std::move(boxed);
  EXPECT_EQ(*taken, 7);
  Option<std::string> named = std::string("lent, not moved");
  EXPECT_EQ(named.as_ref()->size(), 15u);
  named.as_mut()->append("!");
  EXPECT_EQ(*named, "lent, not moved!");
  Option<std::string> empty;
  EXPECT_EQ(empty.get_or_insert("made"), "made");
}
