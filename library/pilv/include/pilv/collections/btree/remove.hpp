// Removal from the B-tree with rebalancing (the layer below `BTreeMap`).
//
//   auto r = node::remove_kv_tracking(root, kv);
//   // r.key, r.val: the entry, out of the tree; r.pos: the leaf edge where
//   // it was, so a walk can go on from there
//
// An entry of a leaf leaves by shifting the later ones left. An entry of an
// internal node is replaced by its in-order predecessor (the last entry of
// the last leaf of the subtree left of it), which leaves its leaf instead.
// Then, while the node that lost an entry holds fewer than MIN_LEN (5) and
// is not the root, it is merged with a sibling (the left one unless it is
// the first child) when both fit in one node with the entry between them,
// and the walk goes on with the parent; otherwise one entry is stolen from
// the sibling through the parent, and the walk stops. A root left with no
// entries and one child gives way to that child. Nothing here compares keys
// or moves a value that may throw.
#pragma once

#include <utility>

#include "pilv/collections/btree/navigate.hpp"
#include "pilv/collections/btree/node.hpp"
#include "vesh/config.hpp"
#include "vesh/panicking.hpp"

namespace pilv::collections::btree::node {

template <class K, class V>
struct RemovedKV {
  typename Slot<K>::Stored key;
  typename Slot<V>::Stored val;
};

// Takes the entry at `idx` out of `leaf`, shifting the later ones left.
template <class K, class V>
RemovedKV<K, V> remove_leaf_kv(LeafNode<K, V>* leaf, usize idx) {
  using KeySlot = typename LeafNode<K, V>::KeySlot;
  using ValSlot = typename LeafNode<K, V>::ValSlot;
  RemovedKV<K, V> out{std::move(leaf->keys[idx]), std::move(leaf->vals[idx])};
  leaf->keys[idx].~KeySlot();
  leaf->vals[idx].~ValSlot();
  shift_kvs_left(leaf, idx + 1);
  --leaf->len;
  return out;
}

// Merges the children left and right of the parent's entry `sep` (children
// of `height`) into the left one: the entry and all of the right child's
// entries and edges are appended to it, the right child is freed.
template <class K, class V>
void merge(InternalNode<K, V>* parent, usize sep, usize height) {
  LeafNode<K, V>* left = parent->edges[sep];
  LeafNode<K, V>* right = parent->edges[sep + 1];
  usize left_len = left->len;
  usize right_len = right->len;
  move_kv(left, left_len, parent, sep);
  move_slots(left->keys + left_len + 1, right->keys, right_len);
  move_slots(left->vals + left_len + 1, right->vals, right_len);
  left->len = static_cast<u16>(left_len + 1 + right_len);
  if (height > 0) {
    InternalNode<K, V>* l = as_internal(left);
    InternalNode<K, V>* r = as_internal(right);
    move_slots(l->edges + left_len + 1, r->edges, right_len + 1);
    correct_parent_links(l, left_len + 1, left_len + 1 + right_len);
  }
  usize parent_len = parent->len;
  shift_kvs_left(parent, sep + 1);
  move_slots(parent->edges + sep + 1, parent->edges + sep + 2, parent_len - sep - 1);
  --parent->len;
  if (sep + 1 < parent_len) correct_parent_links(parent, sep + 1, parent_len - 1);
  free_node(right, height);
}

// Moves the last entry of the child left of the parent's entry `sep` up into
// the parent and the parent's entry down to the front of the child right of
// it, with the left child's last edge.
template <class K, class V>
void steal_left(InternalNode<K, V>* parent, usize sep, usize height) {
  LeafNode<K, V>* left = parent->edges[sep];
  LeafNode<K, V>* node = parent->edges[sep + 1];
  usize left_len = left->len;
  shift_kvs_right(node, 0);
  move_kv(node, 0, parent, sep);
  move_kv(parent, sep, left, left_len - 1);
  left->len = static_cast<u16>(left_len - 1);
  usize len = node->len;
  node->len = static_cast<u16>(len + 1);
  if (height > 0) {
    InternalNode<K, V>* n = as_internal(node);
    move_slots(n->edges + 1, n->edges, len + 1);
    n->edges[0] = as_internal(left)->edges[left_len];
    correct_parent_links(n, 0, len + 1);
  }
}

// Moves the parent's entry `sep` down to the end of the child left of it and
// the first entry of the child right of it up into the parent, with the right
// child's first edge.
template <class K, class V>
void steal_right(InternalNode<K, V>* parent, usize sep, usize height) {
  LeafNode<K, V>* node = parent->edges[sep];
  LeafNode<K, V>* right = parent->edges[sep + 1];
  usize len = node->len;
  usize right_len = right->len;
  move_kv(node, len, parent, sep);
  move_kv(parent, sep, right, 0);
  shift_kvs_left(right, 1);
  right->len = static_cast<u16>(right_len - 1);
  node->len = static_cast<u16>(len + 1);
  if (height > 0) {
    InternalNode<K, V>* n = as_internal(node);
    InternalNode<K, V>* r = as_internal(right);
    n->edges[len + 1] = r->edges[0];
    correct_parent_links(n, len + 1, len + 1);
    move_slots(r->edges, r->edges + 1, right_len);
    correct_parent_links(r, 0, right_len - 1);
  }
}

// Replaces an internal root without entries by its only child.
template <class K, class V>
void pop_internal_level(Root<K, V>& root) {
  if (VORN_UNLIKELY(root.height == 0)) vesh::panicking::panic("assertion failed: self.height > 0");
  LeafNode<K, V>* top = root.node;
  root.node = as_internal(top)->edges[0];
  root.node->parent = nullptr;
  free_node(top, root.height);
  --root.height;
}

// Rebalances upward from `node` (of `height`), which may hold fewer than
// MIN_LEN entries. `track`, a leaf edge, follows the entries it sits between
// when they move.
template <class K, class V>
void handle_underfull_node(Root<K, V>& root, LeafNode<K, V>* node, usize height, Handle<K, V>& track) {
  while (node->len < MIN_LEN) {
    InternalNode<K, V>* parent = node->parent;
    if (parent == nullptr) break;
    usize idx = node->parent_idx;
    bool is_left = idx == 0;
    usize sep = is_left ? 0 : idx - 1;
    LeafNode<K, V>* left = parent->edges[sep];
    LeafNode<K, V>* right = parent->edges[sep + 1];
    if (usize{left->len} + right->len + 1 <= CAPACITY) {
      if (track.node == right) {
        track.node = left;
        track.idx += left->len + 1;
      }
      merge(parent, sep, height);
      node = parent;
      ++height;
    } else {
      if (is_left) {
        steal_right(parent, sep, height);
      } else {
        steal_left(parent, sep, height);
        if (track.node == node) ++track.idx;
      }
      break;
    }
  }
  if (root.height > 0 && root.node->len == 0) pop_internal_level(root);
}

template <class K, class V>
struct Removal {
  RemovedKV<K, V> kv;
  Handle<K, V> pos;  // the leaf edge where the entry was, after rebalancing
};

// Takes the entry `kv` out of the tree and rebalances.
template <class K, class V>
Removal<K, V> remove_kv_tracking(Root<K, V>& root, Handle<K, V> kv) {
  if (kv.height == 0) {
    Removal<K, V> out{remove_leaf_kv(kv.node, kv.idx), {kv.node, 0, kv.idx}};
    if (kv.node->len < MIN_LEN) handle_underfull_node(root, kv.node, 0, out.pos);
    return out;
  }
  // The predecessor leaves its leaf and takes the entry's place.
  LeafNode<K, V>* leaf = last_leaf(as_internal(kv.node)->edges[kv.idx], kv.height - 1);
  usize last = leaf->len - 1u;
  RemovedKV<K, V> pred = remove_leaf_kv(leaf, last);
  Handle<K, V> pos{leaf, 0, last};
  if (leaf->len < MIN_LEN) handle_underfull_node(root, leaf, 0, pos);
  // Rebalancing may have moved the entry; it is the one right after the
  // predecessor's old place.
  Handle<K, V> at = next_kv(pos);
  using KeySlot = typename LeafNode<K, V>::KeySlot;
  using ValSlot = typename LeafNode<K, V>::ValSlot;
  Removal<K, V> out{{std::move(at.node->keys[at.idx]), std::move(at.node->vals[at.idx])}, {}};
  at.node->keys[at.idx].~KeySlot();
  at.node->vals[at.idx].~ValSlot();
  new (at.node->keys + at.idx) KeySlot(std::move(pred.key));
  new (at.node->vals + at.idx) ValSlot(std::move(pred.val));
  out.pos = next_leaf_edge(at);
  return out;
}

}  // namespace pilv::collections::btree::node
