// Borrowing walks over an ordered map in key order: the cursor that C++
// loops and algorithms take, and the iterators `iter`, `keys`, `values` and
// `range` give.
//
//   for (auto [key, value] : map) value += 1;             // (const K&, V&)
//   for (const auto& [key, value] : std::as_const(map)) ...
//   auto it = map.iter();
//   while (auto e = it.next()) use(e->first, e->second);  // front to back
//   it.next_back();                                       // or from the back
//   std::prev(map.end())->first;                          // the last key
//
// An entry is handed out as `std::pair<const K&, V&>`, a pair of references
// into the map (keys and values live in separate arrays of the nodes, so
// there is no pair object to refer to): structured bindings by value or by
// `auto&&` name the map's own key and value, `auto&` does not compile. A
// cursor is a bidirectional iterator; it names an entry by its node and
// index, so it stays valid while the map is not changed (moving the map
// keeps it valid too, except `end()`, which refers to the map). As with
// std::map, reading `end()` or stepping past it is not allowed; stepping
// back from the first entry panics. `iter` and `keys`/`values` know their
// exact length; a range knows only its ends.
#pragma once

#include <cstddef>
#include <iterator>
#include <type_traits>
#include <utility>

#include "pilv/collections/btree/navigate.hpp"
#include "pilv/collections/btree/node.hpp"
#include "vesh/config.hpp"
#include "vesh/option.hpp"
#include "vesh/panicking.hpp"
#include "vesh/primitives.hpp"

namespace pilv::collections::btree::map {

using vesh::usize;

namespace detail {
[[noreturn]] inline VORN_COLD void before_first() {
  vesh::panicking::panic("cursor stepped back before the first entry of a BTreeMap");
}
}  // namespace detail

// What a cursor hands out: whole entries, keys or values.
enum class Yields { Entries, Keys, Values };

template <class K, class V, bool Mutable, Yields Y>
class Cursor {
  using Value = std::conditional_t<Mutable, V, const V>;
  using Handle = node::Handle<K, V>;
  using Root = node::Root<K, V>;

 public:
  using Entry = std::pair<const K&, Value&>;
  using value_type = std::conditional_t<Y == Yields::Entries, Entry, std::conditional_t<Y == Yields::Keys, K, V>>;
  using reference =
      std::conditional_t<Y == Yields::Entries, Entry, std::conditional_t<Y == Yields::Keys, const K&, Value&>>;
  using difference_type = std::ptrdiff_t;
  // Without the tag, standard algorithms would treat the cursor as a
  // one-pass input iterator (the reference is a proxy), and std::prev or
  // std::advance backwards would walk forwards forever.
  using iterator_category = std::bidirectional_iterator_tag;
  using iterator_concept = std::bidirectional_iterator_tag;

  // `it->first` of an entry cursor reads through a pair held by value.
  struct ArrowProxy {
    Entry entry;
    const Entry* operator->() const { return &entry; }
  };
  using pointer = std::conditional_t<Y == Yields::Entries, ArrowProxy, std::remove_reference_t<reference>*>;

  constexpr Cursor() = default;

  reference operator*() const {
    if constexpr (Y == Yields::Entries) {
      return Entry(at_.node->key(at_.idx), at_.node->val(at_.idx));
    } else if constexpr (Y == Yields::Keys) {
      return at_.node->key(at_.idx);
    } else {
      return at_.node->val(at_.idx);
    }
  }
  pointer operator->() const {
    if constexpr (Y == Yields::Entries) {
      return ArrowProxy{**this};
    } else {
      return &**this;
    }
  }

  VORN_INLINE Cursor& operator++() {
    at_ = node::next_kv_of_kv(at_);
    return *this;
  }
  Cursor operator++(int) {
    Cursor old = *this;
    ++*this;
    return old;
  }
  // From `end()` to the last entry: the cursor reads the root of its map.
  // Stepping back from the first entry (or from the end of an empty map)
  // panics.
  Cursor& operator--() {
    if (at_.node == nullptr) {
      if (VORN_UNLIKELY(root_->node == nullptr || root_->node->len == 0)) detail::before_first();
      node::Handle<K, V> edge = node::last_leaf_edge(*root_);
      at_ = {edge.node, 0, edge.idx - 1u};
    } else {
      at_ = node::next_back_kv_of_kv(at_);
      if (VORN_UNLIKELY(at_.node == nullptr)) detail::before_first();
    }
    return *this;
  }
  Cursor operator--(int) {
    Cursor old = *this;
    --*this;
    return old;
  }

  friend bool operator==(const Cursor& a, const Cursor& b) {
    return a.at_.node == b.at_.node && a.at_.idx == b.at_.idx;
  }

  // A cursor that may change values reads as one that may not.
  operator Cursor<K, V, false, Y>() const
    requires Mutable
  {
    return Cursor<K, V, false, Y>(at_, root_);
  }

  // The entry's node, height and index (null at the end), and the root the
  // cursor steps back from at the end: what the map makes a cursor from.
  Handle handle() const { return at_; }
  const Root* root() const { return root_; }
  Cursor(Handle at, const Root* root) : at_(at), root_(root) {}

 private:
  Handle at_{nullptr, 0, 0};
  const Root* root_ = nullptr;
};

// The entries from `front` up to but excluding `back`, taken from either end.
template <class K, class V, bool Mutable, Yields Y>
class Range {
 public:
  using cursor = Cursor<K, V, Mutable, Y>;
  using Item = typename cursor::reference;

  Range() = default;
  Range(cursor front, cursor back) : front_(front), back_(back) {}

  vesh::Option<Item> next() {
    if (front_ == back_) return vesh::None;
    Item item = *front_;
    ++front_;
    return vesh::Option<Item>(static_cast<Item>(item));
  }
  vesh::Option<Item> next_back() {
    if (front_ == back_) return vesh::None;
    --back_;
    return vesh::Option<Item>(static_cast<Item>(*back_));
  }
  bool is_empty() const { return front_ == back_; }

  cursor begin() const { return front_; }
  cursor end() const { return back_; }

 private:
  cursor front_;
  cursor back_;
};

// All entries of a map (or its keys or values), with their exact count.
template <class K, class V, bool Mutable, Yields Y>
class Iter {
 public:
  using cursor = Cursor<K, V, Mutable, Y>;
  using Item = typename cursor::reference;

  Iter() = default;
  Iter(cursor front, cursor back, usize length) : front_(front), back_(back), length_(length) {}

  vesh::Option<Item> next() {
    if (length_ == 0) return vesh::None;
    --length_;
    Item item = *front_;
    ++front_;
    return vesh::Option<Item>(static_cast<Item>(item));
  }
  vesh::Option<Item> next_back() {
    if (length_ == 0) return vesh::None;
    --length_;
    --back_;
    return vesh::Option<Item>(static_cast<Item>(*back_));
  }
  // The number of items not yet handed out.
  usize len() const { return length_; }
  bool is_empty() const { return length_ == 0; }
  std::pair<usize, vesh::Option<usize>> size_hint() const { return {length_, vesh::Some(length_)}; }

  cursor begin() const { return front_; }
  cursor end() const { return back_; }
  usize size() const { return length_; }

 private:
  cursor front_;
  cursor back_;
  usize length_ = 0;
};

}  // namespace pilv::collections::btree::map
