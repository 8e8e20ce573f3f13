// Finding a key in the B-tree (the layer below `BTreeMap`).
//
//   auto r = node::search_tree(root, key, comp);
//   if (r.found) ...   // r.at names the entry
//   else ...           // r.at is the leaf edge where the key would go
//
// `comp(a, b)` is the map's "a orders before b". Within a node the keys are
// scanned from the first on: the first that does not order before the
// searched key either equals it (a hit) or is larger (the scan stops at the
// edge left of it); past the last key the scan stops at the last edge. A
// miss descends through that edge until a leaf. The search only reads, so a
// comparator that throws or panics leaves the tree as it was.
#pragma once

#include "pilv/collections/btree/navigate.hpp"
#include "pilv/collections/btree/node.hpp"
#include "vesh/config.hpp"

namespace pilv::collections::btree::node {

struct NodeSearch {
  bool found;
  usize idx;  // the entry when found, else the edge
};

template <class K, class V, class Q, class C>
VORN_INLINE NodeSearch search_node(LeafNode<K, V>* node, const Q& key, const C& comp) {
  usize len = node->len;
  for (usize i = 0; i < len; ++i) {
    const K& k = node->key(i);
    if (comp(k, key)) continue;
    return {!comp(key, k), i};
  }
  return {false, len};
}

template <class K, class V>
struct TreeSearch {
  bool found;
  Handle<K, V> at;  // the entry when found, else a leaf edge
};

// The tree must have a root.
template <class K, class V, class Q, class C>
VORN_INLINE TreeSearch<K, V> search_tree(const Root<K, V>& root, const Q& key, const C& comp) {
  LeafNode<K, V>* node = root.node;
  usize height = root.height;
  for (;;) {
    NodeSearch s = search_node(node, key, comp);
    if (s.found) return {true, {node, height, s.idx}};
    if (height == 0) return {false, {node, 0, s.idx}};
    node = as_internal(node)->edges[s.idx];
    --height;
  }
}

// The first entry whose key does not order before `key` (lower bound) or
// that `key` orders before (upper bound); a null node when there is none.
template <class K, class V, class Q, class C>
Handle<K, V> lower_bound(const Root<K, V>& root, const Q& key, const C& comp) {
  LeafNode<K, V>* node = root.node;
  usize height = root.height;
  for (;;) {
    usize len = node->len;
    usize i = 0;
    while (i < len && comp(node->key(i), key)) ++i;
    if (i < len && height > 0 && !comp(key, node->key(i))) return {node, height, i};
    if (height == 0) return next_kv<K, V>({node, 0, i});
    node = as_internal(node)->edges[i];
    --height;
  }
}
template <class K, class V, class Q, class C>
Handle<K, V> upper_bound(const Root<K, V>& root, const Q& key, const C& comp) {
  LeafNode<K, V>* node = root.node;
  usize height = root.height;
  for (;;) {
    usize len = node->len;
    usize i = 0;
    while (i < len && !comp(key, node->key(i))) ++i;
    if (height == 0) return next_kv<K, V>({node, 0, i});
    node = as_internal(node)->edges[i];
    --height;
  }
}

}  // namespace pilv::collections::btree::node
