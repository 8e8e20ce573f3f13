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
  ThrowsOnDrop(ThrowsOnDrop&& o) noexcept : armed(std::exchange(o.armed, false)) {}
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
