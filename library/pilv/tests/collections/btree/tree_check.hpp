// What the ordered-map tests read of a tree: the invariants of its nodes and
// its shape, through the inspection hook the map grants
// (pilv::collections::btree::Inspector).
//
//   EXPECT_EQ(btree_test::check(map), "");            // sound, or what is wrong
//   EXPECT_EQ(btree_test::shape(map), "(7) / (1 2 3 4 5 6) (8 9 10 11 12)");
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "pilv/collections/btree/map.hpp"
#include "pilv/collections/btree/set.hpp"

namespace pilv::collections::btree {

struct Inspector {
  template <class K, class V, class C>
  static const node::Root<K, V>& root(const map::BTreeMap<K, V, C>& m) {
    return m.root_;
  }
  template <class K, class V, class C>
  static vesh::usize length(const map::BTreeMap<K, V, C>& m) {
    return m.length_;
  }
  template <class T, class C>
  static const map::BTreeMap<T, vesh::Unit, C>& map_of(const set::BTreeSet<T, C>& s) {
    return s.map_;
  }
};

}  // namespace pilv::collections::btree

namespace btree_test {

namespace node = pilv::collections::btree::node;
using Inspector = pilv::collections::btree::Inspector;
using vesh::usize;

template <class K, class V, class C>
struct Checker {
  const C& comp;
  std::string problems;
  const K* previous = nullptr;
  usize position = 0;
  usize count = 0;

  void note(const std::string& problem) { problems += problem + "; "; }
  void visit(const K& key) {
    if (previous != nullptr && !comp(*previous, key)) [[unlikely]]
      out_of_order();
    previous = &key;
    ++position;
  }
  [[gnu::noinline]] void out_of_order() { note("keys out of order at " + std::to_string(position)); }

  // Walks the subtree under `n`; `height` is the height its parent's
  // level says it has, so a leaf reached above height 0 or an internal node
  // at height 0 shows as broken links or sizes.
  void walk(node::LeafNode<K, V>* n, usize height, bool is_root) {
    usize len = n->len;
    if (len > node::CAPACITY) return note("node with " + std::to_string(len) + " entries");
    if (!is_root && len < node::MIN_LEN) note("non-root node with " + std::to_string(len) + " entries");
    if (is_root && height > 0 && len == 0) note("internal root without entries");
    count += len;
    if (height == 0) {
      for (usize i = 0; i < len; ++i) visit(n->key(i));
      return;
    }
    auto* in = node::as_internal(n);
    for (usize i = 0; i <= len; ++i) {
      node::LeafNode<K, V>* child = in->edges[i];
      if (child == nullptr || child->parent != in || child->parent_idx != i) {
        note("edge " + std::to_string(i) + " at height " + std::to_string(height) + " does not link back");
        continue;
      }
      walk(child, height - 1, false);
      if (i < len) visit(n->key(i));
    }
  }
};

// "" when the map is sound: every node but the root holds 5 to 11 entries,
// an internal root at least one, parents and children name each other, the
// keys are strictly increasing in order, and the entry count is exact.
template <class K, class V, class C>
std::string check(const pilv::collections::BTreeMap<K, V, C>& m) {
  const auto& root = Inspector::root(m);
  usize length = Inspector::length(m);
  if (root.node == nullptr) return length == 0 ? "" : "no root but a count of " + std::to_string(length);
  Checker<K, V, C> c{m.key_comp(), {}, nullptr, 0, 0};
  if (root.node->parent != nullptr) c.note("root has a parent");
  c.walk(root.node, root.height, true);
  if (c.count != length) c.note("count " + std::to_string(length) + " but " + std::to_string(c.count) + " entries");
  return c.problems;
}
template <class T, class C>
std::string check(const pilv::collections::BTreeSet<T, C>& s) {
  return check(Inspector::map_of(s));
}

// The keys of each level from the root down, nodes in parentheses, levels
// separated by " / ": "(7) / (1 2 3 4 5 6) (8 9 10 11 12)". `levels` stops
// after that many levels.
template <class K, class V, class C>
std::string shape(const pilv::collections::BTreeMap<K, V, C>& m, usize levels = 64) {
  const auto& root = Inspector::root(m);
  if (root.node == nullptr) return "no root";
  std::vector<node::LeafNode<K, V>*> level{root.node};
  std::ostringstream out;
  for (usize h = root.height + 1; h-- > 0 && levels-- > 0;) {
    if (h != root.height) out << " / ";
    std::vector<node::LeafNode<K, V>*> next;
    for (usize j = 0; j < level.size(); ++j) {
      node::LeafNode<K, V>* n = level[j];
      out << (j == 0 ? "(" : " (");
      for (usize i = 0; i < n->len; ++i) out << (i == 0 ? "" : " ") << n->key(i);
      out << ")";
      if (h > 0)
        for (usize i = 0; i <= n->len; ++i) next.push_back(node::as_internal(n)->edges[i]);
    }
    level = std::move(next);
  }
  return out.str();
}

}  // namespace btree_test
