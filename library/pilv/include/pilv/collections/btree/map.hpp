// `BTreeMap<K, V, Compare>`: the ordered map, a B-tree of nodes holding up
// to 11 entries each, kept sorted by key.
//
//   pilv::collections::BTreeMap<pilv::String, int> ages;
//   ages.insert(pilv::String("ada"), 36);            // None: a new key
//   ages.insert(pilv::String("ada"), 37);            // Some(36): the value replaced, the key kept
//   ages.get(vesh::str("ada"));                      // Some(37), found by a str
//   ages.entry(pilv::String("bob")).or_insert(0) += 1;
//   for (auto [name, age] : ages) ...                // in key order, (const K&, V&)
//   ages.remove(vesh::str("bob"));                   // Some(1)
//   format("{:?}"_f, ages);                          // {"ada": 37}
//
// Lookups, in key order:
//
//   map.contains_key(k); map.get(k); map.get_mut(k); map.get_key_value(k);
//   map.first_key_value(); map.last_key_value();     // Option<pair<const K&, const V&>>
//   map.find(k); map.lower_bound(k); map.upper_bound(k);   // cursors, end() on a miss
//   map.range(vesh::ops::Included(3), vesh::ops::Excluded(9));   // vesh/ops/bound.hpp
//
// Changes:
//
//   map.pop_first(); map.pop_last();                 // Option<pair<K, V>>
//   map.remove_entry(k);
//   map.retain([](const K& k, V& v) { return keep; });
//   map.append(other);                               // moves every entry of other in
//   auto tail = map.split_off(k);                    // the entries from k on
//   auto it = std::move(map).into_iter();            // by value; nodes freed as it goes
//
// `Compare` is the order: `comp(a, b)` says whether a orders before b, as
// for std::map. The default `Less` (less.hpp) is `<`, transparent, so that
// keys are looked up by anything that compares with them (`str` for
// `String`); any other argument is first converted to K. Nothing assumes
// text: byte strings or any other ordered type key the map alike.
//
// An empty map allocates nothing. A removal that leaves the map empty keeps
// its (empty) root leaf until the map is cleared or dropped.
//
// When code the map calls throws or panics — the comparator, a key's or
// value's constructor, a function given to `entry`, `retain` — the map is
// left valid with its count exact, and nothing leaks: searches finish
// before anything changes, and the tree moves only values whose move cannot
// throw (types whose move may throw are kept in boxes of their own, see
// node.hpp). `append` moves entry by entry, so a throw there leaves the
// entries not yet moved in `other`; the one being moved is dropped.
//
// Maps compare entry by entry (`==`, and `<=>` lexicographically over keys
// and values), copy by cloning every node, move in constant time, and
// debug-format as maps: {1: "a", 2: "b"}.
#pragma once

#include <compare>
#include <concepts>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

#include "pilv/collections/btree/insert.hpp"
#include "pilv/collections/btree/less.hpp"
#include "pilv/collections/btree/map/into_iter.hpp"
#include "pilv/collections/btree/map/iter.hpp"
#include "pilv/collections/btree/navigate.hpp"
#include "pilv/collections/btree/node.hpp"
#include "pilv/collections/btree/remove.hpp"
#include "pilv/collections/btree/search.hpp"
#include "pilv/collections/btree/split.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/ops/bound.hpp"
#include "vesh/option.hpp"
#include "vesh/panicking.hpp"
#include "vesh/primitives.hpp"

namespace pilv::collections::btree {
// Reads the nodes of a map for tests; defined only by the tests.
struct Inspector;
}  // namespace pilv::collections::btree

namespace pilv::collections::btree::map {

template <class K, class V, class C>
class VacantEntry;
template <class K, class V, class C>
class OccupiedEntry;
template <class K, class V, class C>
class Entry;

namespace detail {

// "range start is greater than range end in BTreeMap".
[[noreturn]] inline VORN_COLD void range_start_after_end(vesh::panic::Location loc) {
  vesh::panicking::panic("range start is greater than range end in BTreeMap", loc);
}
// "range start and end are equal and excluded in BTreeMap".
[[noreturn]] inline VORN_COLD void range_empty_excluded(vesh::panic::Location loc) {
  vesh::panicking::panic("range start and end are equal and excluded in BTreeMap", loc);
}

template <class B>
struct IsBound : std::false_type {};
template <class T>
struct IsBound<vesh::ops::Bound<T>> : std::true_type {};

// A range end: a Bound of any type, or Unbounded.
template <class B>
concept RangeEnd = IsBound<B>::value || std::same_as<B, vesh::ops::UnboundedType>;

}  // namespace detail

template <class K, class V, class Compare = Less>
class BTreeMap {
  using Root = node::Root<K, V>;
  using Handle = node::Handle<K, V>;
  using Location = vesh::panic::Location;

  static constexpr bool TRANSPARENT = requires { typename Compare::is_transparent; };

  template <class Q>
  static constexpr bool COMPARES = requires(const Compare& c, const K& k, const Q& q) {
    { c(k, q) } -> std::convertible_to<bool>;
    { c(q, k) } -> std::convertible_to<bool>;
  };

 public:
  // What lookups take: a K; with a transparent order anything that compares
  // with K; otherwise anything that converts to K.
  template <class Q>
  static constexpr bool LOOKUP =
      std::same_as<Q, K> || (TRANSPARENT && COMPARES<Q>) || std::is_constructible_v<K, const Q&>;

  using key_type = K;
  using mapped_type = V;
  using key_compare = Compare;
  using size_type = usize;
  using iterator = Cursor<K, V, true, Yields::Entries>;
  using const_iterator = Cursor<K, V, false, Yields::Entries>;
  using value_type = typename iterator::value_type;
  using IterMut = map::Iter<K, V, true, Yields::Entries>;
  using Iter = map::Iter<K, V, false, Yields::Entries>;
  using Keys = map::Iter<K, V, false, Yields::Keys>;
  using Values = map::Iter<K, V, false, Yields::Values>;
  using ValuesMut = map::Iter<K, V, true, Yields::Values>;
  using Range = map::Range<K, V, false, Yields::Entries>;
  using RangeMut = map::Range<K, V, true, Yields::Entries>;
  using IntoIter = map::IntoIter<K, V>;

  // No allocation.
  BTreeMap() = default;
  explicit BTreeMap(Compare comp) : comp_(std::move(comp)) {}
  // The listed entries inserted in order; a later key replaces the value
  // of an earlier equal one.
  BTreeMap(std::initializer_list<std::pair<K, V>> entries, Compare comp = Compare()) : comp_(std::move(comp)) {
    for (const auto& e : entries) insert(e.first, e.second);
  }

  // A copy of every node. A copy that throws drops what was copied so far.
  BTreeMap(const BTreeMap& other) : comp_(other.comp_) {
    if (other.length_ != 0) {
      BTreeMap copy = clone_subtree(other.root_.node, other.root_.height);
      root_ = std::exchange(copy.root_, Root{});
      length_ = std::exchange(copy.length_, 0);
    }
  }
  // The order is copied, so that the emptied map stays usable.
  BTreeMap(BTreeMap&& other) noexcept(std::is_nothrow_copy_constructible_v<Compare>)
      : root_(std::exchange(other.root_, Root{})), length_(std::exchange(other.length_, 0)), comp_(other.comp_) {}
  BTreeMap& operator=(const BTreeMap& other) {
    if (this != &other) *this = BTreeMap(other);
    return *this;
  }
  BTreeMap& operator=(BTreeMap&& other) noexcept(std::is_nothrow_copy_assignable_v<Compare>) {
    if (this != &other) {
      BTreeMap old(std::move(*this));
      root_ = std::exchange(other.root_, Root{});
      length_ = std::exchange(other.length_, 0);
      comp_ = other.comp_;
    }
    return *this;
  }
  // Drops the entries in key order, freeing each node once its entries are
  // gone. Never throws: a panic escaping an entry's destructor ends the
  // process through std::terminate.
  ~BTreeMap() {
    if (root_.node != nullptr) {
      IntoIter drop(root_, length_);
    }
  }

  BTreeMap clone() const { return BTreeMap(*this); }

  usize len() const { return length_; }
  bool is_empty() const { return length_ == 0; }
  const Compare& key_comp() const { return comp_; }

  // ---- Lookup

  template <class Q = K>
    requires LOOKUP<Q>
  vesh::Option<const V&> get(const Q& key) const& {
    Handle at = find_handle(key);
    if (at.node == nullptr) return vesh::None;
    return vesh::Option<const V&>(at.node->val(at.idx));
  }
  template <class Q = K>
    requires LOOKUP<Q>
  vesh::Option<V&> get_mut(const Q& key) & {
    Handle at = find_handle(key);
    if (at.node == nullptr) return vesh::None;
    return vesh::Option<V&>(at.node->val(at.idx));
  }
  // The stored key with its value.
  template <class Q = K>
    requires LOOKUP<Q>
  vesh::Option<std::pair<const K&, const V&>> get_key_value(const Q& key) const& {
    Handle at = find_handle(key);
    if (at.node == nullptr) return vesh::None;
    return pair_at(at);
  }
  template <class Q = K>
    requires LOOKUP<Q>
  bool contains_key(const Q& key) const {
    return find_handle(key).node != nullptr;
  }

  vesh::Option<std::pair<const K&, const V&>> first_key_value() const& {
    if (length_ == 0) return vesh::None;
    return pair_at(node::next_kv(node::first_leaf_edge(root_)));
  }
  vesh::Option<std::pair<const K&, const V&>> last_key_value() const& {
    if (length_ == 0) return vesh::None;
    return pair_at(node::next_back_kv(node::last_leaf_edge(root_)));
  }
  // What refers into a temporary map would dangle once the statement ends
  // (`auto v = make_map().get(k);`), so these are deleted on rvalues; name
  // the map first. Range-for over a temporary map still works: the loop
  // names it.
  template <class Q = K>
  vesh::Option<const V&> get(const Q& key) const&& = delete;
  template <class Q = K>
  vesh::Option<V&> get_mut(const Q& key) && = delete;
  template <class Q = K>
  vesh::Option<std::pair<const K&, const V&>> get_key_value(const Q& key) const&& = delete;
  vesh::Option<std::pair<const K&, const V&>> first_key_value() const&& = delete;
  vesh::Option<std::pair<const K&, const V&>> last_key_value() const&& = delete;

  // Cursors at the key, at the first key not before it, at the first key
  // after it; end() when there is none.
  template <class Q = K>
    requires LOOKUP<Q>
  iterator find(const Q& key) {
    return iterator(find_handle(key), &root_);
  }
  template <class Q = K>
    requires LOOKUP<Q>
  const_iterator find(const Q& key) const {
    return const_iterator(find_handle(key), &root_);
  }
  template <class Q = K>
    requires LOOKUP<Q>
  iterator lower_bound(const Q& key) {
    return iterator(bound_handle<true>(key), &root_);
  }
  template <class Q = K>
    requires LOOKUP<Q>
  const_iterator lower_bound(const Q& key) const {
    return const_iterator(bound_handle<true>(key), &root_);
  }
  template <class Q = K>
    requires LOOKUP<Q>
  iterator upper_bound(const Q& key) {
    return iterator(bound_handle<false>(key), &root_);
  }
  template <class Q = K>
    requires LOOKUP<Q>
  const_iterator upper_bound(const Q& key) const {
    return const_iterator(bound_handle<false>(key), &root_);
  }

  // ---- Insertion and removal

  // Inserts the entry; when the key is present already, only the value is
  // replaced (the stored key stays) and the old value comes back.
  vesh::Option<V> insert(K key, V value) {
    if (root_.node == nullptr) {
      node::LeafNode<K, V>* leaf = node::new_leaf<K, V>();
      node::leaf_insert_fit<K, V>(leaf, 0, node::Slot<K>::wrap(std::move(key)), node::Slot<V>::wrap(std::move(value)));
      root_ = {leaf, 0};
      length_ = 1;
      return vesh::None;
    }
    node::TreeSearch<K, V> s = node::search_tree(root_, key, comp_);
    if (s.found) return vesh::Option<V>(replace_value(s.at, std::move(value)));
    decltype(auto) k = node::Slot<K>::wrap(std::move(key));
    decltype(auto) v = node::Slot<V>::wrap(std::move(value));
    node::insert_recursing(root_, s.at, std::forward<decltype(k)>(k), std::forward<decltype(v)>(v));
    ++length_;
    return vesh::None;
  }

  // The place of `key`: occupied with its value, or vacant.
  Entry<K, V, Compare> entry(K key) & {
    if (root_.node == nullptr) return VacantEntry<K, V, Compare>(this, Handle{nullptr, 0, 0}, std::move(key));
    node::TreeSearch<K, V> s = node::search_tree(root_, key, comp_);
    if (s.found) return OccupiedEntry<K, V, Compare>(this, s.at);
    return VacantEntry<K, V, Compare>(this, s.at, std::move(key));
  }
  Entry<K, V, Compare> entry(K key) && = delete;

  // The value of a removed key; None when it was absent.
  template <class Q = K>
    requires LOOKUP<Q>
  vesh::Option<V> remove(const Q& key) {
    Handle at = find_handle(key);
    if (at.node == nullptr) return vesh::None;
    return vesh::Option<V>(std::move(take_kv(at).second));
  }
  template <class Q = K>
    requires LOOKUP<Q>
  vesh::Option<std::pair<K, V>> remove_entry(const Q& key) {
    Handle at = find_handle(key);
    if (at.node == nullptr) return vesh::None;
    return vesh::Option<std::pair<K, V>>(take_kv(at));
  }
  vesh::Option<std::pair<K, V>> pop_first() {
    if (length_ == 0) return vesh::None;
    return vesh::Option<std::pair<K, V>>(take_kv(node::next_kv(node::first_leaf_edge(root_))));
  }
  vesh::Option<std::pair<K, V>> pop_last() {
    if (length_ == 0) return vesh::None;
    return vesh::Option<std::pair<K, V>>(take_kv(node::next_back_kv(node::last_leaf_edge(root_))));
  }

  // Keeps the entries for which `keep(key, value)` is true, visiting each
  // once in key order. A rejected entry leaves the map before the next is
  // visited, so a `keep` that throws leaves a valid map.
  template <class F>
    requires std::is_invocable_r_v<bool, F&, const K&, V&>
  void retain(F&& keep) {
    if (length_ == 0) return;
    Handle edge = node::first_leaf_edge(root_);
    for (;;) {
      Handle kv = node::next_kv(edge);
      if (kv.node == nullptr) return;
      if (keep(static_cast<const K&>(kv.node->key(kv.idx)), kv.node->val(kv.idx))) {
        edge = node::next_leaf_edge(kv);
      } else {
        node::Removal<K, V> r = node::remove_kv_tracking(root_, kv);
        --length_;
        edge = r.pos;
      }
    }
  }

  // Moves every entry of `other` into this map, leaving `other` empty; a
  // key present in both takes the value from `other`.
  void append(BTreeMap& other) {
    if (this == &other || other.length_ == 0) return;
    if (length_ == 0) {
      std::swap(root_, other.root_);
      std::swap(length_, other.length_);
      return;
    }
    while (auto e = other.pop_first()) insert(std::move(e->first), std::move(e->second));
  }

  // The entries from `key` on, moved into a new map; this one keeps those
  // before it. Takes time in the height of the tree plus the size of the
  // smaller half (which is counted).
  template <class Q = K>
    requires LOOKUP<Q>
  BTreeMap split_off(const Q& key) {
    BTreeMap right(comp_);
    if (length_ == 0) return right;
    // Every comparison happens before the tree changes.
    usize path[node::MAX_HEIGHT + 1];
    {
      decltype(auto) probe = lookup_key(key);
      node::LeafNode<K, V>* n = root_.node;
      bool found = false;
      for (usize level = 0, h = root_.height;; ++level, --h) {
        usize idx = n->len;
        if (!found) {
          node::NodeSearch s = node::search_node(n, probe, comp_);
          found = s.found;
          idx = s.idx;
        }
        path[level] = idx;
        if (h == 0) break;
        n = node::as_internal(n)->edges[idx];
      }
    }
    usize total = length_;
    right.root_ = node::split_along(root_, path);
    usize counted = right.root_.height <= root_.height ? node::count_entries(right.root_.node, right.root_.height)
                                                       : node::count_entries(root_.node, root_.height);
    right.length_ = right.root_.height <= root_.height ? counted : total - counted;
    length_ = total - right.length_;
    if (right.length_ == 0) {
      node::free_node(right.root_.node, 0);
      right.root_ = Root{};
    }
    return right;
  }

  // Drops every entry and frees every node. An entry's destructor that
  // panics does not stop the others from being dropped; the panic goes on
  // after them.
  void clear() {
    IntoIter rest(std::exchange(root_, Root{}), std::exchange(length_, 0));
    rest.drop_remaining();
  }

  // ---- Iteration

  iterator begin() { return iterator(first_handle(), &root_); }
  iterator end() { return iterator(Handle{nullptr, 0, 0}, &root_); }
  const_iterator begin() const { return const_iterator(first_handle(), &root_); }
  const_iterator end() const { return const_iterator(Handle{nullptr, 0, 0}, &root_); }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }

  // The walks over all entries, keys or values. As with `begin`, the values
  // may be changed through `iter`, `values` and `range` of a map that is
  // not const; the `_mut` forms say so where it matters.
  Iter iter() const& { return Iter(begin(), end(), length_); }
  IterMut iter() & { return iter_mut(); }
  IterMut iter_mut() & { return IterMut(begin(), end(), length_); }
  Keys keys() const& { return Keys({first_handle(), &root_}, {Handle{nullptr, 0, 0}, &root_}, length_); }
  Values values() const& { return Values({first_handle(), &root_}, {Handle{nullptr, 0, 0}, &root_}, length_); }
  ValuesMut values() & { return values_mut(); }
  ValuesMut values_mut() & { return ValuesMut({first_handle(), &root_}, {Handle{nullptr, 0, 0}, &root_}, length_); }
  // The walks of a temporary map would outlive it.
  Iter iter() const&& = delete;
  IterMut iter() && = delete;
  IterMut iter_mut() && = delete;
  Keys keys() const&& = delete;
  Values values() const&& = delete;
  ValuesMut values() && = delete;
  ValuesMut values_mut() && = delete;
  IntoIter into_iter() && { return IntoIter(std::exchange(root_, Root{}), std::exchange(length_, 0)); }

  // The entries between two ends, each `Included(k)`, `Excluded(k)` or
  // `Unbounded` (vesh/ops/bound.hpp). Panics "range start is greater than
  // range end in BTreeMap" when the start orders after the end, and "range
  // start and end are equal and excluded in BTreeMap".
  template <class L, class H>
    requires detail::RangeEnd<L> && detail::RangeEnd<H>
  Range range(const L& start, const H& end, Location loc = Location::caller()) const& {
    auto [front, back] = range_handles(start, end, loc);
    return Range(const_iterator(front, &root_), const_iterator(back, &root_));
  }
  template <class L, class H>
    requires detail::RangeEnd<L> && detail::RangeEnd<H>
  RangeMut range(const L& start, const H& end, Location loc = Location::caller()) & {
    return range_mut(start, end, loc);
  }
  template <class L, class H>
    requires detail::RangeEnd<L> && detail::RangeEnd<H>
  RangeMut range_mut(const L& start, const H& end, Location loc = Location::caller()) & {
    auto [front, back] = range_handles(start, end, loc);
    return RangeMut(iterator(front, &root_), iterator(back, &root_));
  }
  template <class L, class H>
  Range range(const L& start, const H& end, Location loc = Location::caller()) const&& = delete;
  template <class L, class H>
  RangeMut range(const L& start, const H& end, Location loc = Location::caller()) && = delete;
  template <class L, class H>
  RangeMut range_mut(const L& start, const H& end, Location loc = Location::caller()) && = delete;

  // "{1: 2, 3: 4}".
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const
    requires vesh::fmt::Implements<vesh::fmt::Debug, K> && vesh::fmt::Implements<vesh::fmt::Debug, V>
  {
    return f.debug_map().entries(iter()).finish();
  }

  friend bool operator==(const BTreeMap& a, const BTreeMap& b)
    requires std::equality_comparable<K> && std::equality_comparable<V>
  {
    if (a.length_ != b.length_) return false;
    for (auto i = a.begin(), j = b.begin(), end = a.end(); i != end; ++i, ++j) {
      auto x = *i;
      auto y = *j;
      if (!(x.first == y.first) || !(x.second == y.second)) return false;
    }
    return true;
  }
  // Lexicographic over the entries in key order, each by key, then value.
  friend auto operator<=>(const BTreeMap& a, const BTreeMap& b)
    requires std::three_way_comparable<K> && std::three_way_comparable<V>
  {
    using Ordering = std::common_comparison_category_t<std::compare_three_way_result_t<K>,
                                                       std::compare_three_way_result_t<V>>;
    auto i = a.begin(), j = b.begin();
    for (auto a_end = a.end(), b_end = b.end(); i != a_end && j != b_end; ++i, ++j) {
      auto x = *i;
      auto y = *j;
      if (auto c = x.first <=> y.first; c != 0) return static_cast<Ordering>(c);
      if (auto c = x.second <=> y.second; c != 0) return static_cast<Ordering>(c);
    }
    return static_cast<Ordering>(a.length_ <=> b.length_);
  }

 private:
  friend struct btree::Inspector;
  friend class VacantEntry<K, V, Compare>;
  friend class OccupiedEntry<K, V, Compare>;

  // The key to search with: the argument itself when the order takes it,
  // otherwise a K made from it.
  template <class Q>
  static decltype(auto) lookup_key(const Q& key) {
    if constexpr (std::same_as<Q, K> || (TRANSPARENT && COMPARES<Q>)) {
      return (key);
    } else {
      return K(key);
    }
  }

  // The entry of `key`; a null node when absent.
  template <class Q>
  Handle find_handle(const Q& key) const {
    if (root_.node == nullptr) return {nullptr, 0, 0};
    node::TreeSearch<K, V> s = node::search_tree(root_, lookup_key(key), comp_);
    if (!s.found) return {nullptr, 0, 0};
    return s.at;
  }
  template <bool Lower, class Q>
  Handle bound_handle(const Q& key) const {
    if (root_.node == nullptr) return {nullptr, 0, 0};
    if constexpr (Lower) {
      return node::lower_bound(root_, lookup_key(key), comp_);
    } else {
      return node::upper_bound(root_, lookup_key(key), comp_);
    }
  }
  Handle first_handle() const {
    if (length_ == 0) return {nullptr, 0, 0};
    return node::next_kv(node::first_leaf_edge(root_));
  }

  static std::pair<const K&, const V&> pair_at(Handle at) {
    return {at.node->key(at.idx), at.node->val(at.idx)};
  }

  template <class L, class H>
  std::pair<Handle, Handle> range_handles(const L& start, const H& end, Location loc) const {
    using vesh::ops::BoundKind;
    if constexpr (detail::IsBound<L>::value && detail::IsBound<H>::value) {
      if (!start.is_unbounded() && !end.is_unbounded()) {
        decltype(auto) lo = lookup_key(start.value());
        decltype(auto) hi = lookup_key(end.value());
        if constexpr (requires { comp_(hi, lo); }) {
          if (comp_(hi, lo)) detail::range_start_after_end(loc);
          if (start.is_excluded() && end.is_excluded() && !comp_(lo, hi)) detail::range_empty_excluded(loc);
        }
      }
    }
    if (length_ == 0) return {Handle{nullptr, 0, 0}, Handle{nullptr, 0, 0}};
    Handle front = first_handle();
    if constexpr (detail::IsBound<L>::value) {
      if (start.is_included()) front = node::lower_bound(root_, lookup_key(start.value()), comp_);
      if (start.is_excluded()) front = node::upper_bound(root_, lookup_key(start.value()), comp_);
    }
    Handle back{nullptr, 0, 0};
    if constexpr (detail::IsBound<H>::value) {
      if (end.is_included()) back = node::upper_bound(root_, lookup_key(end.value()), comp_);
      if (end.is_excluded()) back = node::lower_bound(root_, lookup_key(end.value()), comp_);
    }
    // An order that is not a strict weak order can put the end before the
    // start; the walk from one to the other must still stop.
    if (!node::kv_order_le(front, back)) front = back;
    return {front, back};
  }

  // Replaces the value of the entry `at`; the old one comes back.
  V replace_value(Handle at, V value) {
    using ValSlot = typename node::LeafNode<K, V>::ValSlot;
    // A value whose move may throw is boxed first, so the map is unchanged
    // if that throws.
    decltype(auto) incoming = node::Slot<V>::wrap(std::move(value));
    ValSlot& slot = at.node->vals[at.idx];
    V old(std::move(node::Slot<V>::get(slot)));
    slot.~ValSlot();
    new (&slot) ValSlot(std::forward<decltype(incoming)>(incoming));
    return old;
  }

  // Takes the entry `at` out of the map.
  std::pair<K, V> take_kv(Handle at) {
    node::Removal<K, V> r = node::remove_kv_tracking(root_, at);
    --length_;
    return std::pair<K, V>(std::move(node::Slot<K>::get(r.kv.key)), std::move(node::Slot<V>::get(r.kv.val)));
  }

  // A copy of the subtree under `src`, built so that every step leaves a
  // whole tree that the destructor can drop: a leaf gains copies one entry
  // at a time; an internal node starts as the copy of its first child with
  // a new root above it, and gains each entry together with the copy of the
  // child right of it.
  BTreeMap clone_subtree(node::LeafNode<K, V>* src, usize height) const {
    BTreeMap out(comp_);
    if (height == 0) {
      node::LeafNode<K, V>* leaf = node::new_leaf<K, V>();
      out.root_ = {leaf, 0};
      for (usize i = 0; i < src->len; ++i) {
        node::leaf_insert_fit<K, V>(leaf, i, copy_of<K>(src->keys[i]), copy_of<V>(src->vals[i]));
        ++out.length_;
      }
      return out;
    }
    node::InternalNode<K, V>* s = node::as_internal(src);
    out = clone_subtree(s->edges[0], height - 1);
    node::InternalNode<K, V>* top = node::push_internal_level(out.root_);
    for (usize i = 0; i < src->len; ++i) {
      typename node::Slot<K>::Stored key = copy_of<K>(src->keys[i]);
      typename node::Slot<V>::Stored val = copy_of<V>(src->vals[i]);
      BTreeMap child = clone_subtree(s->edges[i + 1], height - 1);
      node::internal_insert_fit(top, i, std::move(key), std::move(val), std::exchange(child.root_, Root{}).node);
      out.length_ += 1 + std::exchange(child.length_, 0);
    }
    return out;
  }
  template <class T>
  static typename node::Slot<T>::Stored copy_of(const typename node::Slot<T>::Stored& s) {
    if constexpr (node::Slot<T>::BOXED) {
      return boxed::Box<T>(T(*s));
    } else {
      return T(s);
    }
  }

  Root root_;
  usize length_ = 0;
  [[no_unique_address]] Compare comp_;
};

}  // namespace pilv::collections::btree::map

namespace pilv::collections {
using btree::map::BTreeMap;
}  // namespace pilv::collections

#include "pilv/collections/btree/map/entry.hpp"
