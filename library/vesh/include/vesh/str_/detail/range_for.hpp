// Range-for over the library's iterators, which hand out items through
// `Option<Item> next()`:
//
//   struct Counter : vesh::str_::detail::RangeFor<Counter, int> { Option<int> next(); };
//   for (int x : Counter{}) { ... }
//
// `begin()` pulls the first item; the cursor pulls one more on each `++`.
// The iterator object is advanced in place, so a loop that stops early
// leaves it at the item after the last one seen.
#pragma once

#include <cstddef>
#include <utility>

#include "vesh/option.hpp"
#include "vesh/primitives.hpp"

namespace vesh::str_::detail {

template <class Derived, class Item>
class RangeFor {
 public:
  using Item_ = Item;
  struct Sentinel {};
  class Cursor {
   public:
    using value_type = Item;
    using difference_type = std::ptrdiff_t;

    Cursor() : it_(nullptr), item_() {}
    explicit Cursor(Derived* it) : it_(it), item_(it->next()) {}
    const Item& operator*() const { return *item_; }
    const Item* operator->() const { return &*item_; }
    Cursor& operator++() {
      item_ = it_->next();
      return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const Cursor& c, Sentinel) { return c.item_.is_none(); }

   private:
    Derived* it_;
    Option<Item> item_;
  };

  Cursor begin() { return Cursor(static_cast<Derived*>(this)); }
  Sentinel end() const { return {}; }

  // The number of items left; consumes them.
  usize count() {
    usize n = 0;
    while (static_cast<Derived*>(this)->next().is_some()) ++n;
    return n;
  }
  // The next item that satisfies `pred`, or None.
  template <class F>
  Option<Item> find(F&& pred) {
    for (;;) {
      Option<Item> item = static_cast<Derived*>(this)->next();
      if (item.is_none() || pred(*item)) return item;
    }
  }
  // The n-th item from here (0 is the next one).
  Option<Item> nth(usize n) {
    for (;;) {
      Option<Item> item = static_cast<Derived*>(this)->next();
      if (item.is_none() || n == 0) return item;
      --n;
    }
  }
  // The last item; consumes them all.
  Option<Item> last() {
    Option<Item> last;
    for (;;) {
      Option<Item> item = static_cast<Derived*>(this)->next();
      if (item.is_none()) return last;
      last = std::move(item);
    }
  }
};

// The same iterator walked from the back: `for (c : s.chars().rev())`.
template <class It>
class Rev : public RangeFor<Rev<It>, typename It::Item_> {
 public:
  explicit Rev(It inner) : inner_(std::move(inner)) {}
  auto next() { return inner_.next_back(); }
  auto next_back() { return inner_.next(); }

 private:
  It inner_;
};

}  // namespace vesh::str_::detail
