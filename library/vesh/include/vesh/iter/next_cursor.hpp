// Range-for over any iterator with `Option<T> next()`.
//
//   struct Countdown {
//     int n;
//     vesh::Option<int> next() { return n > 0 ? vesh::Option<int>(n--) : vesh::None; }
//     auto begin() { return vesh::iter::NextCursor<Countdown>(*this); }
//     vesh::iter::End end() { return {}; }
//   };
//   for (int i : Countdown{3}) ...   // 3, 2, 1
//
// The cursor advances the iterator itself, so a loop consumes what it walks
// over, as `next()` would, and holds the current item, which a loop over a
// non-const cursor may move from.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "vesh/option.hpp"

namespace vesh::iter {

// The end of every cursor.
struct End {};

template <class It>
class NextCursor {
  using Next = decltype(std::declval<It&>().next());

 public:
  using value_type = std::remove_cvref_t<decltype(*std::declval<Next&>())>;
  using difference_type = std::ptrdiff_t;

  explicit NextCursor(It& it) : it_(&it), current_(it.next()) {}

  const value_type& operator*() const { return *current_; }
  // The cursor owns the current item, so a loop may move it on:
  // `for (auto&& x : drain) keep(std::move(x));`.
  decltype(auto) operator*() { return *current_; }
  NextCursor& operator++() {
    current_ = it_->next();
    return *this;
  }
  void operator++(int) { ++*this; }
  friend bool operator==(const NextCursor& c, End) { return c.current_.is_none(); }

 private:
  It* it_;
  Next current_;
};

}  // namespace vesh::iter
