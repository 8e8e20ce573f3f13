// Cutting a B-tree in two along a path of edges, and mending the borders
// the cut leaves (the layer below `BTreeMap::split_off`).
//
//   usize path[node::MAX_HEIGHT + 1];   // the edge at each level, from the root down
//   node::Root<K, V> right = node::split_along(root, path);
//   // root keeps what lies left of the path, right holds the rest
//
// The cut moves, at every level, the entries from the path's edge on (and
// the edges right of it) into a new node, whose first edge is the new node
// of the level below. The nodes along the cut may then be underfull or even
// empty: the left tree's right border and the right tree's left border are
// mended from the top down by merging each border child with its sibling or
// stealing entries from it until it holds more than MIN_LEN, so that a merge
// one level down still leaves it at MIN_LEN or more. Roots left without
// entries give way to their only child. No key is compared here.
#pragma once

#include "pilv/collections/btree/node.hpp"
#include "pilv/collections/btree/remove.hpp"
#include "vesh/config.hpp"

namespace pilv::collections::btree::node {

// No tree reaches this height: every node below the root has at least six
// children, and 6^25 entries exceed the address space.
inline constexpr usize MAX_HEIGHT = 63;

// Moves `count` entries from the end of the child left of the parent's entry
// `sep`, through the parent, to the front of the child right of it (children
// of `height`), with as many edges.
template <class K, class V>
void bulk_steal_left(InternalNode<K, V>* parent, usize sep, usize height, usize count) {
  LeafNode<K, V>* left = parent->edges[sep];
  LeafNode<K, V>* right = parent->edges[sep + 1];
  usize left_len = left->len;
  usize right_len = right->len;
  shift_kvs_right(right, 0, count);
  move_kv(right, count - 1, parent, sep);
  move_slots(right->keys, left->keys + left_len - count + 1, count - 1);
  move_slots(right->vals, left->vals + left_len - count + 1, count - 1);
  move_kv(parent, sep, left, left_len - count);
  left->len = static_cast<u16>(left_len - count);
  right->len = static_cast<u16>(right_len + count);
  if (height > 0) {
    InternalNode<K, V>* l = as_internal(left);
    InternalNode<K, V>* r = as_internal(right);
    move_slots(r->edges + count, r->edges, right_len + 1);
    move_slots(r->edges, l->edges + left_len - count + 1, count);
    correct_parent_links(r, 0, right_len + count);
  }
}

// The mirror image: `count` entries from the front of the right child to the
// end of the left one.
template <class K, class V>
void bulk_steal_right(InternalNode<K, V>* parent, usize sep, usize height, usize count) {
  LeafNode<K, V>* left = parent->edges[sep];
  LeafNode<K, V>* right = parent->edges[sep + 1];
  usize left_len = left->len;
  usize right_len = right->len;
  move_kv(left, left_len, parent, sep);
  move_slots(left->keys + left_len + 1, right->keys, count - 1);
  move_slots(left->vals + left_len + 1, right->vals, count - 1);
  move_kv(parent, sep, right, count - 1);
  shift_kvs_left(right, count, count);
  left->len = static_cast<u16>(left_len + count);
  right->len = static_cast<u16>(right_len - count);
  if (height > 0) {
    InternalNode<K, V>* l = as_internal(left);
    InternalNode<K, V>* r = as_internal(right);
    move_slots(l->edges + left_len + 1, r->edges, count);
    correct_parent_links(l, left_len + 1, left_len + count);
    move_slots(r->edges, r->edges + count, right_len + 1 - count);
    correct_parent_links(r, 0, right_len - count);
  }
}

// Pops internal roots without entries.
template <class K, class V>
void fix_top(Root<K, V>& root) {
  while (root.height > 0 && root.node->len == 0) pop_internal_level(root);
}

// Mends the right border of a tree whose nodes off the border are sound.
template <class K, class V>
void fix_right_border(Root<K, V>& root) {
  fix_top(root);
  LeafNode<K, V>* node = root.node;
  for (usize height = root.height; height > 0; --height) {
    InternalNode<K, V>* parent = as_internal(node);
    usize sep = parent->len - 1u;
    LeafNode<K, V>* sibling = parent->edges[sep];
    LeafNode<K, V>* child = parent->edges[sep + 1];
    if (usize{sibling->len} + child->len + 1 <= CAPACITY) {
      merge(parent, sep, height - 1);
      node = sibling;
    } else {
      if (child->len < MIN_LEN + 1) bulk_steal_left(parent, sep, height - 1, MIN_LEN + 1 - child->len);
      node = child;
    }
  }
  fix_top(root);
}

// Mends the left border of a tree whose nodes off the border are sound.
template <class K, class V>
void fix_left_border(Root<K, V>& root) {
  fix_top(root);
  LeafNode<K, V>* node = root.node;
  for (usize height = root.height; height > 0; --height) {
    InternalNode<K, V>* parent = as_internal(node);
    LeafNode<K, V>* child = parent->edges[0];
    LeafNode<K, V>* sibling = parent->edges[1];
    if (usize{child->len} + sibling->len + 1 <= CAPACITY) {
      merge(parent, 0, height - 1);
    } else if (child->len < MIN_LEN + 1) {
      bulk_steal_right(parent, 0, height - 1, MIN_LEN + 1 - child->len);
    }
    node = child;
  }
  fix_top(root);
}

// Cuts the tree along `path` (the edge index at each level, from the root
// down): `root` keeps the entries left of the path, the returned tree of
// the same height holds the rest. Both borders are mended.
template <class K, class V>
Root<K, V> split_along(Root<K, V>& root, const usize* path) {
  Root<K, V> right{nullptr, root.height};
  // The right tree's left border: one new node per level, each the first
  // edge of the one above.
  LeafNode<K, V>* below = new_leaf<K, V>();
  for (usize h = 1; h <= root.height; ++h) {
    InternalNode<K, V>* up = new_internal<K, V>();
    up->edges[0] = below;
    correct_parent_links(up, 0, 0);
    below = up;
  }
  right.node = below;

  LeafNode<K, V>* l = root.node;
  LeafNode<K, V>* r = right.node;
  for (usize level = 0, height = root.height;; ++level, --height) {
    usize at = path[level];
    usize moved = l->len - at;
    move_slots(r->keys, l->keys + at, moved);
    move_slots(r->vals, l->vals + at, moved);
    if (height == 0) {
      r->len = static_cast<u16>(moved);
      l->len = static_cast<u16>(at);
      break;
    }
    InternalNode<K, V>* li = as_internal(l);
    InternalNode<K, V>* ri = as_internal(r);
    move_slots(ri->edges + 1, li->edges + at + 1, moved);
    r->len = static_cast<u16>(moved);
    l->len = static_cast<u16>(at);
    correct_parent_links(ri, 1, moved);
    l = li->edges[at];
    r = ri->edges[0];
  }
  fix_right_border(root);
  fix_left_border(right);
  return right;
}

// The number of entries under `node` (of `height`).
template <class K, class V>
usize count_entries(LeafNode<K, V>* node, usize height) {
  usize n = node->len;
  if (height > 0) {
    for (usize i = 0; i <= node->len; ++i) n += count_entries(as_internal(node)->edges[i], height - 1);
  }
  return n;
}

}  // namespace pilv::collections::btree::node
