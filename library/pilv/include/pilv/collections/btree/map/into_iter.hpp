// `IntoIter`: the consuming walk over an ordered map, handing out its
// entries by value in key order and freeing each node as soon as the walk
// has left it.
//
//   auto it = std::move(map).into_iter();        // map is empty now
//   while (auto e = it.next()) keep(std::move(e->first), std::move(e->second));
//   it.next_back();                              // also from the back
//   for (auto&& [key, value] : std::move(other).into_iter()) ...
//
// Dropping it (or the map itself) drops the entries not handed out the same
// way, front to back, so nodes are freed bottom-up and left to right. Its
// destructor never throws; a panic that escapes an entry's destructor there
// ends the process, as anywhere in a destructor. `BTreeMap::clear` drains
// outside a destructor, so there such a panic goes on after the remaining
// entries are dropped.
#pragma once

#include <type_traits>
#include <utility>

#include "pilv/collections/btree/navigate.hpp"
#include "pilv/collections/btree/node.hpp"
#include "vesh/iter/next_cursor.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"

namespace pilv::collections::btree::map {

using vesh::usize;

template <class K, class V>
class IntoIter {
  using Handle = node::Handle<K, V>;
  using Root = node::Root<K, V>;
  using KeySlot = typename node::LeafNode<K, V>::KeySlot;
  using ValSlot = typename node::LeafNode<K, V>::ValSlot;

 public:
  using Item = std::pair<K, V>;

  IntoIter() = default;
  // Takes over a whole tree of `length` entries.
  IntoIter(Root root, usize length) : length_(length) {
    if (root.node != nullptr) {
      front_ = node::first_leaf_edge(root);
      back_ = node::last_leaf_edge(root);
    }
  }
  IntoIter(IntoIter&& other) noexcept
      : front_(std::exchange(other.front_, Handle{nullptr, 0, 0})),
        back_(std::exchange(other.back_, Handle{nullptr, 0, 0})),
        length_(std::exchange(other.length_, 0)) {}
  IntoIter& operator=(IntoIter&& other) noexcept {
    if (this != &other) {
      IntoIter old(std::move(*this));
      front_ = std::exchange(other.front_, Handle{nullptr, 0, 0});
      back_ = std::exchange(other.back_, Handle{nullptr, 0, 0});
      length_ = std::exchange(other.length_, 0);
    }
    return *this;
  }
  IntoIter(const IntoIter&) = delete;
  IntoIter& operator=(const IntoIter&) = delete;
  ~IntoIter() {
    drop_remaining();
    if (front_.node != nullptr) node::deallocating_end(front_);
  }

  vesh::Option<Item> next() {
    if (length_ == 0) return vesh::None;
    --length_;
    Handle kv = node::next_kv_unchecked_dealloc(front_);
    front_ = node::next_leaf_edge(kv);
    return take(kv);
  }
  vesh::Option<Item> next_back() {
    if (length_ == 0) return vesh::None;
    --length_;
    Handle kv = node::next_back_kv_unchecked_dealloc(back_);
    back_ = node::next_back_leaf_edge(kv);
    return take(kv);
  }
  usize len() const { return length_; }
  bool is_empty() const { return length_ == 0; }
  std::pair<usize, vesh::Option<usize>> size_hint() const { return {length_, vesh::Some(length_)}; }

  // Drops the entries not handed out yet, front to back. The walk moves on
  // before each entry dies, so a destructor that panics leaves nothing to
  // be dropped twice.
  void drop_remaining() {
    while (length_ > 0) {
      --length_;
      Handle kv = node::next_kv_unchecked_dealloc(front_);
      front_ = node::next_leaf_edge(kv);
      if constexpr (!std::is_trivially_destructible_v<KeySlot> || !std::is_trivially_destructible_v<ValSlot>) {
        // The value dies even when the key's destructor panics.
        struct DropValue {
          ValSlot* val;
          ~DropValue() {
            if (val != nullptr) val->~ValSlot();
          }
        } value{kv.node->vals + kv.idx};
        kv.node->keys[kv.idx].~KeySlot();
        std::exchange(value.val, nullptr)->~ValSlot();
      }
    }
  }

  // Range-for hands out each entry as a modifiable pair, so its parts can
  // be moved on: `for (auto&& [k, v] : std::move(map).into_iter())`.
  vesh::iter::NextCursor<IntoIter> begin() { return vesh::iter::NextCursor<IntoIter>(*this); }
  vesh::iter::End end() const { return {}; }

 private:
  // The entry's slots end here; a key or value whose move throws while the
  // pair is made is dropped on the way out.
  static vesh::Option<Item> take(Handle kv) {
    struct Taken {
      KeySlot key;
      ValSlot val;
    } taken{std::move(kv.node->keys[kv.idx]), std::move(kv.node->vals[kv.idx])};
    kv.node->keys[kv.idx].~KeySlot();
    kv.node->vals[kv.idx].~ValSlot();
    return vesh::Option<Item>(Item(std::move(node::Slot<K>::get(taken.key)), std::move(node::Slot<V>::get(taken.val))));
  }

  Handle front_{nullptr, 0, 0};
  Handle back_{nullptr, 0, 0};
  usize length_ = 0;
};

}  // namespace pilv::collections::btree::map
