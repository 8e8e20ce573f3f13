// `BTreeSet<T, Compare>`: an ordered set, the keys of a `BTreeMap` whose
// values are empty.
//
//   pilv::collections::BTreeSet<int> s{5, 1, 3};
//   s.insert(2);                     // true: it was new
//   s.insert(2);                     // false
//   s.contains(3);                   // true
//   for (int x : s) ...              // 1 2 3 5
//   s.first(); s.pop_last();         // Some(1), Some(5)
//   s.range(vesh::ops::Excluded(1), vesh::ops::Unbounded);   // 2 3
//   format("{:?}"_f, s);             // {1, 2, 3}
//
// Everything the map promises holds for the set: the same nodes, order,
// lookups by any type the order takes, and the same behaviour when code the
// set calls throws or panics.
#pragma once

#include <compare>
#include <concepts>
#include <initializer_list>
#include <type_traits>
#include <utility>

#include "pilv/collections/btree/less.hpp"
#include "pilv/collections/btree/map.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"

namespace pilv::collections::btree::set {

using vesh::usize;

// Keeps distinct elements in order by handing the work to a map whose values are vesh::Unit and
// dropping that unit from what comes back. The map is the one data member, so the nodes, the
// element count and the comparator all live there. Lookups give references to the stored keys,
// removals move the key out of the pair the map returns, and cursors are rebuilt by keys_at to
// yield keys. Iterator and const_iterator are one type: changing an element in place could break
// the order that searches rely on.
template <class T, class Compare = Less>
class BTreeSet {
  using Map = map::BTreeMap<T, vesh::Unit, Compare>;
  using Location = vesh::panic::Location;

 public:
  using key_type = T;
  using value_type = T;
  using key_compare = Compare;
  using size_type = usize;
  using iterator = map::Cursor<T, vesh::Unit, false, map::Yields::Keys>;
  using const_iterator = iterator;
  using Iter = map::Iter<T, vesh::Unit, false, map::Yields::Keys>;
  using Range = map::Range<T, vesh::Unit, false, map::Yields::Keys>;

  // The consuming walk: the elements by value, in order.
  class IntoIter {
   public:
    explicit IntoIter(typename Map::IntoIter inner) : inner_(std::move(inner)) {}
    vesh::Option<T> next() { return take(inner_.next()); }
    vesh::Option<T> next_back() { return take(inner_.next_back()); }
    usize len() const { return inner_.len(); }
    std::pair<usize, vesh::Option<usize>> size_hint() const { return inner_.size_hint(); }
    auto begin() { return vesh::iter::NextCursor<IntoIter>(*this); }
    vesh::iter::End end() const { return {}; }

   private:
    // The pair arrives by value and is already out of the map, so its key can be moved on without
    // a copy; None from either end passes through as None.
    static vesh::Option<T> take(vesh::Option<std::pair<T, vesh::Unit>> e) {
      if (e.is_none()) return vesh::None;
      return vesh::Option<T>(std::move(e->first));
    }
    typename Map::IntoIter inner_;
  };

  BTreeSet() = default;
  explicit BTreeSet(Compare comp) : map_(std::move(comp)) {}
  // The comparator is in place before the first insertion, which already needs it. An
  // initializer_list gives const access, so each element is copied. Of equal elements the first
  // stays: {5, 1, 5} ends with two elements.
  BTreeSet(std::initializer_list<T> elements, Compare comp = Compare()) : map_(std::move(comp)) {
    for (const T& e : elements) insert(e);
  }

  BTreeSet clone() const { return BTreeSet(*this); }

  usize len() const { return map_.len(); }
  bool is_empty() const { return map_.is_empty(); }
  const Compare& key_comp() const { return map_.key_comp(); }

  template <class Q = T>
    requires Map::template LOOKUP<Q>
  bool contains(const Q& value) const {
    return map_.contains_key(value);
  }
  // The stored element equal to `value`.
  template <class Q = T>
    requires Map::template LOOKUP<Q>
  vesh::Option<const T&> get(const Q& value) const& {
    auto e = map_.get_key_value(value);
    if (e.is_none()) return vesh::None;
    // Refers to the element in its tree slot. Insertions and removals relocate entries between
    // slots, so the reference must not be used after the set changes.
    return vesh::Option<const T&>(e->first);
  }
  vesh::Option<const T&> first() const& {
    auto e = map_.first_key_value();
    if (e.is_none()) return vesh::None;
    return vesh::Option<const T&>(e->first);
  }
  vesh::Option<const T&> last() const& {
    auto e = map_.last_key_value();
    if (e.is_none()) return vesh::None;
    return vesh::Option<const T&>(e->first);
  }
  // References into a temporary set would dangle; name the set first.
  template <class Q = T>
  vesh::Option<const T&> get(const Q& value) const&& = delete;
  vesh::Option<const T&> first() const&& = delete;
  vesh::Option<const T&> last() const&& = delete;

  template <class Q = T>
    requires Map::template LOOKUP<Q>
  iterator find(const Q& value) const {
    return keys_at(map_.find(value));
  }
  // In {1, 2, 3, 5} the lower bound of 3 is at 3 and the upper bound of 3 is at 5; for 4, which is
  // absent, both are at 5.
  template <class Q = T>
    requires Map::template LOOKUP<Q>
  iterator lower_bound(const Q& value) const {
    return keys_at(map_.lower_bound(value));
  }
  template <class Q = T>
    requires Map::template LOOKUP<Q>
  iterator upper_bound(const Q& value) const {
    return keys_at(map_.upper_bound(value));
  }

  // Adds `value` when no equal element is there; says whether it did (an
  // equal element stays as it was).
  bool insert(T value) {
    // One entry call both finds the place and serves the insertion. The value is moved in before
    // the outcome is known, so a caller who moved an argument in does not get it back when the
    // result is false.
    auto e = map_.entry(std::move(value));
    if (e.is_occupied()) return false;
    e.or_insert(vesh::Unit{});
    return true;
  }
  template <class Q = T>
    requires Map::template LOOKUP<Q>
  bool remove(const Q& value) {
    // The map hands back the removed value, here a unit, so its presence alone tells whether an
    // element was removed.
    return map_.remove(value).is_some();
  }
  // The stored element equal to `value`, taken out.
  template <class Q = T>
    requires Map::template LOOKUP<Q>
  vesh::Option<T> take(const Q& value) {
    return first_of(map_.remove_entry(value));
  }
  vesh::Option<T> pop_first() { return first_of(map_.pop_first()); }
  vesh::Option<T> pop_last() { return first_of(map_.pop_last()); }

  template <class F>
    requires std::is_invocable_r_v<bool, F&, const T&>
  void retain(F&& keep) {
    // The predicate sees the element as const, since changing it could break the order; the unit
    // beside it is ignored.
    map_.retain([&](const T& value, vesh::Unit&) { return keep(value); });
  }
  void append(BTreeSet& other) { map_.append(other.map_); }
  template <class Q = T>
    requires Map::template LOOKUP<Q>
  BTreeSet split_off(const Q& value) {
    // Starts from a default-constructed Compare, so this method needs a comparator type that has
    // one. The assignment below then replaces the whole map.
    BTreeSet out;
    out.map_ = map_.split_off(value);
    return out;
  }
  void clear() { map_.clear(); }

  iterator begin() const { return keys_at(map_.begin()); }
  iterator end() const { return keys_at(map_.end()); }
  Iter iter() const& { return map_.keys(); }
  Iter iter() const&& = delete;
  // Callable on an rvalue only, so a named set has to be given up with std::move; the map's own
  // consuming walk then takes over the elements.
  IntoIter into_iter() && { return IntoIter(std::move(map_).into_iter()); }
  template <class L, class H>
    requires map::detail::RangeEnd<L> && map::detail::RangeEnd<H>
  Range range(const L& start, const H& end, Location loc = Location::caller()) const& {
    // The default argument is evaluated at the call site, so passing loc on gives the map the
    // position of the set's caller instead of this line.
    auto r = map_.range(start, end, loc);
    return Range(keys_at(r.begin()), keys_at(r.end()));
  }
  template <class L, class H>
  Range range(const L& start, const H& end, Location loc = Location::caller()) const&& = delete;

  // "{1, 2, 3}".
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const
    requires vesh::fmt::Implements<vesh::fmt::Debug, T>
  {
    return f.debug_set().entries(iter()).finish();
  }

  friend bool operator==(const BTreeSet& a, const BTreeSet& b)
    requires std::equality_comparable<T>
  {
    return a.map_ == b.map_;
  }
  // Lexicographic by the elements' own <=>, not by Compare. The first unequal pair decides, and an
  // unordered result counts as unequal and is returned as it is. When one set is a prefix of the
  // other, the lengths decide: {1, 2} is less than {1, 2, 3}, while {1, 3} is greater than {1, 2,
  // 9}.
  friend auto operator<=>(const BTreeSet& a, const BTreeSet& b)
    requires std::three_way_comparable<T>
  {
    using Ordering = std::compare_three_way_result_t<T>;
    auto i = a.begin(), j = b.begin();
    for (auto a_end = a.end(), b_end = b.end(); i != a_end && j != b_end; ++i, ++j) {
      if (auto c = *i <=> *j; c != 0) return static_cast<Ordering>(c);
    }
    return static_cast<Ordering>(a.len() <=> b.len());
  }

 private:
  friend struct btree::Inspector;

  // Carries over the position and the root unchanged, so no new search is made; only what the
  // cursor yields differs.
  static iterator keys_at(typename Map::const_iterator it) { return iterator(it.handle(), it.root()); }
  static vesh::Option<T> first_of(vesh::Option<std::pair<T, vesh::Unit>> e) {
    if (e.is_none()) return vesh::None;
    return vesh::Option<T>(std::move(e->first));
  }

  Map map_;
};

}  // namespace pilv::collections::btree::set

namespace pilv::collections {
using btree::set::BTreeSet;
}  // namespace pilv::collections
