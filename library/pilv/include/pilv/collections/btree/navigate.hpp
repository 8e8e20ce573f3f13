// Moving through the B-tree in key order (the layer below `BTreeMap`).
//
//   node::Handle<K, V> edge = node::first_leaf_edge(root);   // before the first entry
//   node::Handle<K, V> kv = node::next_kv(edge);              // node null past the last
//   edge = node::next_leaf_edge(kv);
//
// A leaf edge (a leaf and an edge index 0 to len) is a place between two
// entries; an entry may sit in any node. From a leaf edge the next entry is
// in the same leaf, or up in the first ancestor that is not yet exhausted;
// from an entry the next leaf edge is right after it in a leaf, or the first
// edge of the leftmost leaf of the subtree right of it. The `_dealloc` steps
// of the consuming walk free every node as soon as they climb out of it.
#pragma once

#include "pilv/collections/btree/node.hpp"
#include "vesh/config.hpp"

namespace pilv::collections::btree::node {

template <class K, class V>
VORN_INLINE Handle<K, V> first_leaf_edge(const Root<K, V>& root) {
  return {first_leaf(root.node, root.height), 0, 0};
}
template <class K, class V>
VORN_INLINE Handle<K, V> last_leaf_edge(const Root<K, V>& root) {
  LeafNode<K, V>* leaf = last_leaf(root.node, root.height);
  return {leaf, 0, leaf->len};
}

// The entry right of an edge; a null node after the last edge of the tree.
template <class K, class V>
VORN_INLINE Handle<K, V> next_kv(Handle<K, V> edge) {
  LeafNode<K, V>* node = edge.node;
  usize height = edge.height;
  usize idx = edge.idx;
  while (idx >= node->len) {
    InternalNode<K, V>* parent = node->parent;
    if (parent == nullptr) return {nullptr, 0, 0};
    idx = node->parent_idx;
    node = parent;
    ++height;
  }
  return {node, height, idx};
}
// The entry left of an edge; a null node before the first edge of the tree.
template <class K, class V>
VORN_INLINE Handle<K, V> next_back_kv(Handle<K, V> edge) {
  LeafNode<K, V>* node = edge.node;
  usize height = edge.height;
  usize idx = edge.idx;
  while (idx == 0) {
    InternalNode<K, V>* parent = node->parent;
    if (parent == nullptr) return {nullptr, 0, 0};
    idx = node->parent_idx;
    node = parent;
    ++height;
  }
  return {node, height, idx - 1};
}

// The leaf edge right or left of an entry.
template <class K, class V>
VORN_INLINE Handle<K, V> next_leaf_edge(Handle<K, V> kv) {
  if (kv.height == 0) return {kv.node, 0, kv.idx + 1};
  return {first_leaf(as_internal(kv.node)->edges[kv.idx + 1], kv.height - 1), 0, 0};
}
template <class K, class V>
VORN_INLINE Handle<K, V> next_back_leaf_edge(Handle<K, V> kv) {
  if (kv.height == 0) return {kv.node, 0, kv.idx};
  LeafNode<K, V>* leaf = last_leaf(as_internal(kv.node)->edges[kv.idx], kv.height - 1);
  return {leaf, 0, leaf->len};
}

// Asks the processor to start loading a leaf that a walk reaches soon.
template <class K, class V>
VORN_INLINE void prefetch_leaf(const LeafNode<K, V>* leaf) {
  const char* p = reinterpret_cast<const char*>(leaf);
  for (usize at = 0; at < sizeof(LeafNode<K, V>); at += 64) __builtin_prefetch(p + at);
}

// The entry after or before an entry; a null node past either end.
template <class K, class V>
VORN_INLINE Handle<K, V> next_kv_of_kv(Handle<K, V> kv) {
  if (VORN_LIKELY(kv.height == 0 && kv.idx + 1 < kv.node->len)) return {kv.node, 0, kv.idx + 1};
  if (kv.height == 1) {
    // Leaves are walked one after the other, and each is mostly a cache
    // miss of its own: the one after the next starts loading now, while
    // this one is read.
    InternalNode<K, V>* parent = as_internal(kv.node);
    if (kv.idx + 2 <= parent->len) prefetch_leaf(parent->edges[kv.idx + 2]);
    return {parent->edges[kv.idx + 1], 0, 0};
  }
  return next_kv(next_leaf_edge(kv));
}
template <class K, class V>
VORN_INLINE Handle<K, V> next_back_kv_of_kv(Handle<K, V> kv) {
  if (VORN_LIKELY(kv.height == 0 && kv.idx > 0)) return {kv.node, 0, kv.idx - 1};
  if (kv.height == 1) {
    InternalNode<K, V>* parent = as_internal(kv.node);
    if (kv.idx >= 1) prefetch_leaf(parent->edges[kv.idx - 1]);
    LeafNode<K, V>* leaf = parent->edges[kv.idx];
    return {leaf, 0, leaf->len - 1u};
  }
  return next_back_kv(next_back_leaf_edge(kv));
}

// The consuming walk: the entry right of the leaf edge `edge`, freeing each
// node the walk climbs out of (all of whose entries are gone). There must be
// such an entry.
template <class K, class V>
VORN_INLINE Handle<K, V> next_kv_unchecked_dealloc(Handle<K, V> edge) {
  LeafNode<K, V>* node = edge.node;
  usize height = 0;
  usize idx = edge.idx;
  while (idx >= node->len) {
    InternalNode<K, V>* parent = node->parent;
    idx = node->parent_idx;
    free_node(node, height);
    node = parent;
    ++height;
  }
  return {node, height, idx};
}
// The same walk backwards: the entry left of `edge`.
template <class K, class V>
VORN_INLINE Handle<K, V> next_back_kv_unchecked_dealloc(Handle<K, V> edge) {
  LeafNode<K, V>* node = edge.node;
  usize height = 0;
  usize idx = edge.idx;
  while (idx == 0) {
    InternalNode<K, V>* parent = node->parent;
    idx = node->parent_idx;
    free_node(node, height);
    node = parent;
    ++height;
  }
  return {node, height, idx - 1};
}
// Frees the leaf of `edge` and every node above it: what is left of a tree
// once a consuming walk has taken every entry.
template <class K, class V>
void deallocating_end(Handle<K, V> edge) {
  LeafNode<K, V>* node = edge.node;
  usize height = 0;
  while (node != nullptr) {
    InternalNode<K, V>* parent = node->parent;
    free_node(node, height);
    node = parent;
    ++height;
  }
}

// Whether the entry `a` comes at or before the entry `b` in key order (a
// null node is the end, after every entry), read from the positions alone:
// each position is the list of edges from the root down to its node, then
// the entry; entry i lies between edges i and i + 1.
template <class K, class V>
bool kv_order_le(Handle<K, V> a, Handle<K, V> b) {
  if (b.node == nullptr) return true;
  if (a.node == nullptr) return false;
  // Bottom-up codes: 2i + 1 for entry i, 2e for edge e.
  constexpr usize DEPTH = 64;
  usize pa[DEPTH];
  usize pb[DEPTH];
  auto path = [](Handle<K, V> h, usize* out) {
    usize n = 0;
    out[n++] = 2 * h.idx + 1;
    for (LeafNode<K, V>* node = h.node; node->parent != nullptr && n < DEPTH; node = node->parent)
      out[n++] = 2 * usize{node->parent_idx};
    return n;
  };
  usize na = path(a, pa);
  usize nb = path(b, pb);
  while (na > 0 && nb > 0) {
    --na;
    --nb;
    if (pa[na] != pb[nb]) return pa[na] < pb[nb];
  }
  return true;
}

}  // namespace pilv::collections::btree::node
