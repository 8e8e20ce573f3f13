#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "vesh/fmt/num.hpp"
#include "vesh/result.hpp"

using vesh::Err;
using vesh::Ok;
using vesh::Result;

namespace {

// Counts live objects; a copy throws when the source says so.
struct Counted {
  static inline int live = 0;
  std::string text;
  bool throw_on_copy = false;
  Counted(std::string t, bool t_o_c) : text(std::move(t)), throw_on_copy(t_o_c) { ++live; }
  Counted(const Counted& o) : text(o.text) {
    if (o.throw_on_copy) throw 1;
    ++live;
  }
  Counted(Counted&& o) noexcept : text(std::move(o.text)), throw_on_copy(o.throw_on_copy) { ++live; }
  ~Counted() { --live; }
};

// A destructor that throws once armed, as a value whose clean-up panics.
struct ThrowsOnDrop {
  bool armed = false;
  explicit ThrowsOnDrop(bool a) : armed(a) {}
  ThrowsOnDrop(ThrowsOnDrop&& o) noexcept : armed(std::exchange(o.armed, false)) {}
  ~ThrowsOnDrop() noexcept(false) {
    if (armed) throw 1;
  }
};

// Copyable, and the only owner of the result behind it.
struct Node {
  std::string name;
  std::shared_ptr<Result<Node, int>> next;
};

Result<Node, int> list_of_two() {
  return Ok(Node{"first, long enough to be on the heap",
                 std::make_shared<Result<Node, int>>(Ok(Node{"second, long enough to be on the heap", nullptr}))});
}

}  // namespace

TEST(Result, CopyThatThrowsLeavesTheTargetUntouched) {
  {
    Result<Counted, int> target = Ok(Counted("kept, long enough to be on the heap", false));
    Result<Counted, int> source = Ok(Counted("source", true));
    EXPECT_THROW(target = source, int);
    ASSERT_TRUE(target.is_ok());
    EXPECT_EQ(target.unwrap().text, "kept, long enough to be on the heap");
    EXPECT_EQ(Counted::live, 2);
  }
  EXPECT_EQ(Counted::live, 0);
}

TEST(Result, AssignmentWhoseOldValuePanicsStillTakesTheNewContent) {
  Result<ThrowsOnDrop, int> r = Ok(ThrowsOnDrop(true));
  EXPECT_THROW((r = Result<ThrowsOnDrop, int>(Err(5))), int);
  ASSERT_TRUE(r.is_err());
  EXPECT_EQ(r.unwrap_err(), 5);
}

TEST(Result, AssignFromInsideTheOldValue) {
  Result<Node, int> moved = list_of_two();
  moved = std::move(*moved.unwrap().next);
  EXPECT_EQ(moved.unwrap().name, "second, long enough to be on the heap");

  Result<Node, int> copied = list_of_two();
  copied = *copied.unwrap().next;
  EXPECT_EQ(copied.unwrap().name, "second, long enough to be on the heap");
}

// `*`, `->`, `as_ref` and `as_mut` reach the contents in place; on an
// error `*` and `->` panic like unwrap, with the error.
TEST(Result, DereferenceAndBorrowsReachTheContentsInPlace) {
  Result<std::string, int> r = Ok(std::string("ab"));
  EXPECT_EQ(*r, "ab");
  EXPECT_EQ(r->size(), 2u);
  const Result<std::string, int>& shared = r;
  EXPECT_EQ(&*shared, &r.unwrap());
  EXPECT_EQ(&shared.expect("a shared result"), &r.unwrap());

  Result<const std::string&, const int&> borrowed = r.as_ref();
  EXPECT_EQ(&borrowed.unwrap(), &r.unwrap());
  r.as_mut().unwrap() += "c";
  EXPECT_EQ(*r, "abc");
  // A temporary gives its value up rather than a borrow of it.
  std::string moved = *std::move(r);
  EXPECT_EQ(moved, "abc");

  Result<std::string, int> e = Err(7);
  EXPECT_EQ(&e.as_ref().unwrap_err(), &e.unwrap_err());
  e.as_mut().unwrap_err() = 8;
  EXPECT_EQ(e.unwrap_err(), 8);
  Result<void, int> nothing = Err(3);
  EXPECT_EQ(nothing.as_ref().unwrap_err(), 3);
  Result<void, int> done = Ok();
  EXPECT_TRUE(done.as_mut().is_ok());

  EXPECT_DEATH((void)*e, "called `Result::unwrap\\(\\)` on an `Err` value: 8'");
  EXPECT_DEATH((void)e->size(), "on an `Err` value: 8'");
}

// Borrows of a temporary would dangle, so they do not compile.
template <class R>
concept BorrowsOfTemporaries = requires { std::declval<R&&>().as_ref(); } || requires { std::declval<R&&>().as_mut(); };
static_assert(!BorrowsOfTemporaries<Result<std::string, int>>);
static_assert(requires(Result<std::string, int>& r) { r.as_ref(); r.as_mut(); });
