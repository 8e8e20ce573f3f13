// Insertion into the B-tree at a leaf edge, splitting full nodes on the way
// up (the layer below `BTreeMap`).
//
//   auto at = node::insert_recursing(root, leaf_edge, std::move(k), std::move(v));
//   // at names the new entry: its leaf and index
//
// A full node (11 entries) that must take one more is split by the table of
// `splitpoint`: the middle entry moves up into the parent, the entries after
// it (with their edges) into a new node of the same kind, and the new entry
// goes into the half the table names, so both halves end with 5 or 6
// entries. Nothing here compares keys or moves a value that may throw, so an
// insertion runs to the end once it has begun (allocation failure ends the
// process).
#pragma once

#include <utility>

#include "pilv/collections/btree/node.hpp"
#include "vesh/config.hpp"
#include "vesh/primitives.hpp"

namespace pilv::collections::btree::node {

// Where a full node splits for an insertion at edge `edge_idx` (0 to 11):
// the index of the entry that moves up, and the half and edge index that
// take the new entry.
struct SplitPoint {
  usize middle_kv_idx;
  bool into_left;
  usize insert_idx;
};
constexpr SplitPoint splitpoint(usize edge_idx) {
  constexpr usize KV_IDX_CENTER = B - 1;             // 5
  constexpr usize EDGE_IDX_LEFT_OF_CENTER = B - 1;   // 5
  constexpr usize EDGE_IDX_RIGHT_OF_CENTER = B;      // 6
  if (edge_idx < EDGE_IDX_LEFT_OF_CENTER) return {KV_IDX_CENTER - 1, true, edge_idx};
  if (edge_idx == EDGE_IDX_LEFT_OF_CENTER) return {KV_IDX_CENTER, true, edge_idx};
  if (edge_idx == EDGE_IDX_RIGHT_OF_CENTER) return {KV_IDX_CENTER, false, 0};
  return {KV_IDX_CENTER + 1, false, edge_idx - (KV_IDX_CENTER + 1 + 1)};
}
static_assert(splitpoint(4).middle_kv_idx == 4 && splitpoint(11).insert_idx == 4);

// A node split in two: the entry that moves up and the new right half.
template <class K, class V>
struct SplitResult {
  typename Slot<K>::Stored key;
  typename Slot<V>::Stored val;
  LeafNode<K, V>* right;
};

// Splits `node` (of `height`) at entry `kv_idx`: the entry moves out, the
// entries after it and, in an internal node, the edges after it move into a
// new node; `node` keeps the entries before it.
template <class K, class V>
SplitResult<K, V> split(LeafNode<K, V>* node, usize height, usize kv_idx) {
  usize old_len = node->len;
  usize new_len = old_len - kv_idx - 1;
  LeafNode<K, V>* right = height == 0 ? new_leaf<K, V>() : new_internal<K, V>();
  move_slots(right->keys, node->keys + kv_idx + 1, new_len);
  move_slots(right->vals, node->vals + kv_idx + 1, new_len);
  using KeySlot = typename LeafNode<K, V>::KeySlot;
  using ValSlot = typename LeafNode<K, V>::ValSlot;
  SplitResult<K, V> out{std::move(node->keys[kv_idx]), std::move(node->vals[kv_idx]), right};
  node->keys[kv_idx].~KeySlot();
  node->vals[kv_idx].~ValSlot();
  node->len = static_cast<u16>(kv_idx);
  right->len = static_cast<u16>(new_len);
  if (height > 0) {
    InternalNode<K, V>* r = as_internal(right);
    InternalNode<K, V>* l = as_internal(node);
    move_slots(r->edges, l->edges + kv_idx + 1, new_len + 1);
    correct_parent_links(r, 0, new_len);
  }
  return out;
}

// Puts an entry at `idx` of a leaf that has room.
template <class K, class V, class SK, class SV>
VORN_INLINE void leaf_insert_fit(LeafNode<K, V>* leaf, usize idx, SK&& key, SV&& val) {
  shift_kvs_right(leaf, idx);
  new (leaf->keys + idx) typename LeafNode<K, V>::KeySlot(std::forward<SK>(key));
  new (leaf->vals + idx) typename LeafNode<K, V>::ValSlot(std::forward<SV>(val));
  ++leaf->len;
}

// Puts an entry at `idx` of an internal node that has room, with `edge` as
// the child right of it.
template <class K, class V, class SK, class SV>
void internal_insert_fit(InternalNode<K, V>* node, usize idx, SK&& key, SV&& val, LeafNode<K, V>* edge) {
  usize len = node->len;
  move_slots(node->edges + idx + 2, node->edges + idx + 1, len - idx);
  node->edges[idx + 1] = edge;
  leaf_insert_fit<K, V>(node, idx, std::forward<SK>(key), std::forward<SV>(val));
  correct_parent_links(node, idx + 1, len + 1);
}

// Puts a new internal root above the old one, as its edge 0; the tree grows
// by one level.
template <class K, class V>
InternalNode<K, V>* push_internal_level(Root<K, V>& root) {
  InternalNode<K, V>* top = new_internal<K, V>();
  top->edges[0] = root.node;
  correct_parent_links(top, 0, 0);
  root.node = top;
  ++root.height;
  return top;
}

// Puts the entry that moved up out of `child` (of `height`) and the new
// right half into the parent, right of `child`; a full parent splits in
// turn, and a root that split gets a new root above it.
template <class K, class V>
void insert_into_parent(Root<K, V>& root, LeafNode<K, V>* child, usize height, SplitResult<K, V>&& carry) {
  InternalNode<K, V>* parent = child->parent;
  if (parent == nullptr) {
    InternalNode<K, V>* top = push_internal_level(root);
    internal_insert_fit(top, 0, std::move(carry.key), std::move(carry.val), carry.right);
    return;
  }
  usize edge_idx = child->parent_idx;
  if (parent->len < CAPACITY) {
    internal_insert_fit(parent, edge_idx, std::move(carry.key), std::move(carry.val), carry.right);
    return;
  }
  SplitPoint sp = splitpoint(edge_idx);
  SplitResult<K, V> next = split<K, V>(parent, height + 1, sp.middle_kv_idx);
  InternalNode<K, V>* half = as_internal(sp.into_left ? parent : next.right);
  internal_insert_fit(half, sp.insert_idx, std::move(carry.key), std::move(carry.val), carry.right);
  insert_into_parent(root, parent, height + 1, std::move(next));
}

// Inserts an entry at the leaf edge `at` (a leaf and an edge index), splitting
// full nodes up to the root, and says where the entry ended up.
template <class K, class V, class SK, class SV>
Handle<K, V> insert_recursing(Root<K, V>& root, Handle<K, V> at, SK&& key, SV&& val) {
  LeafNode<K, V>* leaf = at.node;
  if (VORN_LIKELY(leaf->len < CAPACITY)) {
    leaf_insert_fit<K, V>(leaf, at.idx, std::forward<SK>(key), std::forward<SV>(val));
    return {leaf, 0, at.idx};
  }
  SplitPoint sp = splitpoint(at.idx);
  SplitResult<K, V> carry = split(leaf, 0, sp.middle_kv_idx);
  LeafNode<K, V>* target = sp.into_left ? leaf : carry.right;
  leaf_insert_fit<K, V>(target, sp.insert_idx, std::forward<SK>(key), std::forward<SV>(val));
  insert_into_parent(root, leaf, 0, std::move(carry));
  return {target, 0, sp.insert_idx};
}

}  // namespace pilv::collections::btree::node
