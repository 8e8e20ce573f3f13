// The nodes of the ordered map's B-tree and the moves of entries between
// their slots: the layer below `BTreeMap`, not used by programs.
//
//   using Node = node::LeafNode<K, V>;
//   Node* leaf = node::new_leaf<K, V>();               // parent null, no entries
//   node::leaf_insert_fit(leaf, 0, std::move(k), std::move(v));
//   node::Root<K, V> root{leaf, 0};                    // height 0: the root is a leaf
//   node::free_node(leaf, 0);
//
// A leaf holds up to CAPACITY (11) entries in two arrays of slots, keys and
// values, of which the first `len` are live; an internal node adds
// CAPACITY + 1 child pointers (edges), of which the first len + 1 are valid,
// and entry i separates edge i (smaller keys) from edge i + 1 (larger).
// Leaves and internal nodes are separate allocations of different sizes, so
// a node does not know its kind: the height of the node, counted from the
// leaves, travels with every node pointer (0 = leaf).
//
// Entries are relocated between slots by their move constructors, which
// must not throw while the tree is half-changed. A key or value type whose
// move may throw is therefore kept in a heap box of its own (`Slot<T>`), so
// the tree only ever moves pointers and a throwing move can only happen
// before an entry enters the tree or after it left.
#pragma once

#include <new>
#include <type_traits>
#include <utility>

#include "pilv/alloc/global.hpp"
#include "pilv/boxed.hpp"
#include "pilv/raw_vec.hpp"
#include "vesh/config.hpp"
#include "vesh/panicking.hpp"
#include "vesh/primitives.hpp"

namespace pilv::collections::btree::node {

using vesh::u16;
using vesh::usize;

inline constexpr usize B = 6;
// The most entries a node holds.
inline constexpr usize CAPACITY = 2 * B - 1;
// The fewest entries a node other than the root holds after an operation.
inline constexpr usize MIN_LEN = B - 1;

// How a T lives in a slot: in place when its move never throws, in a box of
// its own otherwise.
template <class T>
struct Slot {
  static_assert(!std::is_reference_v<T> && !std::is_const_v<T>, "map keys and values are plain object types");
  // Asked of the constructor alone: std::is_nothrow_move_constructible also
  // counts the destructor of a temporary, and a type whose destructor may
  // throw would then be boxed, its destructor run inside the box's.
  static constexpr bool BOXED = !noexcept(::new (static_cast<void*>(nullptr)) T(std::declval<T&&>()));
  using Stored = std::conditional_t<BOXED, boxed::Box<T>, T>;

  static T& get(Stored& s) {
    if constexpr (BOXED) {
      return *s;
    } else {
      return s;
    }
  }
  static const T& get(const Stored& s) {
    if constexpr (BOXED) {
      return *s;
    } else {
      return s;
    }
  }
  // The value in its stored form: itself (no move yet) or a new box, which
  // is where a throwing move or an allocation can happen.
  static decltype(auto) wrap(T&& value) {
    if constexpr (BOXED) {
      return boxed::Box<T>(std::move(value));
    } else {
      return std::move(value);
    }
  }
  // The value out of its stored form. A boxed value is copied when it can
  // be (std::move_if_noexcept), so that a throw leaves the slot intact.
  static decltype(auto) unwrap(Stored& s) {
    if constexpr (BOXED) {
      return std::move_if_noexcept(*s);
    } else {
      return std::move(s);
    }
  }
};

template <class K, class V>
struct InternalNode;

template <class K, class V>
struct LeafNode {
  using KeySlot = typename Slot<K>::Stored;
  using ValSlot = typename Slot<V>::Stored;

  InternalNode<K, V>* parent;
  // This node's index among the parent's edges; meaningless at the root.
  u16 parent_idx;
  u16 len;
  // Storage only: the unions keep the slots uninitialised until an entry is
  // constructed into one.
  union {
    KeySlot keys[CAPACITY];
  };
  union {
    ValSlot vals[CAPACITY];
  };

  LeafNode() noexcept : parent(nullptr), parent_idx(0), len(0) {}
  ~LeafNode() {}
  LeafNode(const LeafNode&) = delete;
  LeafNode& operator=(const LeafNode&) = delete;

  K& key(usize i) { return Slot<K>::get(keys[i]); }
  V& val(usize i) { return Slot<V>::get(vals[i]); }
};

template <class K, class V>
struct InternalNode : LeafNode<K, V> {
  LeafNode<K, V>* edges[CAPACITY + 1];
};

template <class K, class V>
InternalNode<K, V>* as_internal(LeafNode<K, V>* node) {
  return static_cast<InternalNode<K, V>*>(node);
}

// The top node and the tree's height; a null node is the empty map, which
// owns no memory.
template <class K, class V>
struct Root {
  LeafNode<K, V>* node = nullptr;
  usize height = 0;
};

// A position that names an entry: the node, its height and the entry index.
// The same three fields name an edge where an edge is meant.
template <class K, class V>
struct Handle {
  LeafNode<K, V>* node;
  usize height;
  usize idx;
};

template <class K, class V>
LeafNode<K, V>* new_leaf() {
  auto layout = alloc::Layout::new_<LeafNode<K, V>>();
  vesh::u8* p = alloc::alloc(layout);
  if (VORN_UNLIKELY(p == nullptr)) alloc::handle_alloc_error(layout);
  return new (p) LeafNode<K, V>();
}
template <class K, class V>
InternalNode<K, V>* new_internal() {
  auto layout = alloc::Layout::new_<InternalNode<K, V>>();
  vesh::u8* p = alloc::alloc(layout);
  if (VORN_UNLIKELY(p == nullptr)) alloc::handle_alloc_error(layout);
  return new (p) InternalNode<K, V>();
}
// Frees a node whose slots are all dead; the height says which kind it is.
template <class K, class V>
void free_node(LeafNode<K, V>* node, usize height) {
  if (height == 0) {
    alloc::dealloc(reinterpret_cast<vesh::u8*>(node), alloc::Layout::new_<LeafNode<K, V>>());
  } else {
    alloc::dealloc(reinterpret_cast<vesh::u8*>(as_internal(node)), alloc::Layout::new_<InternalNode<K, V>>());
  }
}

namespace detail {
// A copy of exactly N slots through registers: a size the compiler knows,
// so it becomes a few loads and stores instead of a call, and the ranges
// may overlap.
template <class S, usize N>
VORN_INLINE void move_exactly(S* dst, const S* src) {
  if constexpr (N > 0) {
    alignas(S) unsigned char held[N * sizeof(S)];
    __builtin_memcpy(held, static_cast<const void*>(src), sizeof held);
    __builtin_memcpy(static_cast<void*>(dst), held, sizeof held);
  }
}
template <class S, usize... I>
VORN_INLINE void move_few(S* dst, const S* src, usize n, std::index_sequence<I...>) {
  ((n == I ? move_exactly<S, I>(dst, src) : (void)0), ...);
}
// More slots than a node has: a broken count inside the tree.
[[noreturn]] inline VORN_COLD void slot_count_fail() {
  vesh::panicking::panic("assertion failed: n <= CAPACITY + 1");
}
}  // namespace detail

// Moves n slots (entries, or edges, of which a node has one more) from
// `src` to the dead slots at `dst` (the ranges may overlap) and ends the
// sources. Entries shift by a few places on every insertion and removal,
// where a call into memmove costs more than the move itself, so small
// plain slots are copied by sizes known at compile time.
template <class S>
VORN_INLINE void move_slots(S* dst, S* src, usize n) {
  if constexpr (std::is_trivially_copyable_v<S> && sizeof(S) <= 16) {
    if (VORN_UNLIKELY(n > CAPACITY + 1)) detail::slot_count_fail();
    detail::move_few(dst, src, n, std::make_index_sequence<CAPACITY + 2>());
  } else {
    raw_vec::detail::relocate(dst, src, n);
  }
}

// Moves the entry at `src_idx` of `src` into the dead slot `dst_idx` of `dst`.
template <class K, class V>
VORN_INLINE void move_kv(LeafNode<K, V>* dst, usize dst_idx, LeafNode<K, V>* src, usize src_idx) {
  move_slots(dst->keys + dst_idx, src->keys + src_idx, 1);
  move_slots(dst->vals + dst_idx, src->vals + src_idx, 1);
}
// Moves the entries [from, len) of `node` `by` places to the right.
template <class K, class V>
VORN_INLINE void shift_kvs_right(LeafNode<K, V>* node, usize from, usize by = 1) {
  move_slots(node->keys + from + by, node->keys + from, node->len - from);
  move_slots(node->vals + from + by, node->vals + from, node->len - from);
}
// Moves the entries [from, len) of `node` `by` places to the left.
template <class K, class V>
VORN_INLINE void shift_kvs_left(LeafNode<K, V>* node, usize from, usize by = 1) {
  move_slots(node->keys + from - by, node->keys + from, node->len - from);
  move_slots(node->vals + from - by, node->vals + from, node->len - from);
}

// Points the children [first, last] of an internal node back at it.
template <class K, class V>
VORN_INLINE void correct_parent_links(InternalNode<K, V>* node, usize first, usize last) {
  for (usize i = first; i <= last; ++i) {
    LeafNode<K, V>* child = node->edges[i];
    child->parent = node;
    child->parent_idx = static_cast<u16>(i);
  }
}

// The leftmost or rightmost leaf under `node`.
template <class K, class V>
VORN_INLINE LeafNode<K, V>* first_leaf(LeafNode<K, V>* node, usize height) {
  for (; height > 0; --height) node = as_internal(node)->edges[0];
  return node;
}
template <class K, class V>
VORN_INLINE LeafNode<K, V>* last_leaf(LeafNode<K, V>* node, usize height) {
  for (; height > 0; --height) node = as_internal(node)->edges[node->len];
  return node;
}

}  // namespace pilv::collections::btree::node
