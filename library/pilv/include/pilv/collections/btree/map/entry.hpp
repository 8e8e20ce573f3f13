// `Entry`: the place of one key in an ordered map, found once, then filled
// or changed without a second search.
//
//   map.entry(key).or_insert(0) += 1;                       // count occurrences
//   map.entry(key).and_modify([](int& v) { v *= 2; }).or_insert(1);
//   auto e = map.entry(key);
//   if (auto vacant = e.vacant()) vacant->insert(make());   // or e.occupied()->get()
//
// An entry holds a position in the map: until it is used up, the map must
// not change in any other way (a C++ reference into a container has the
// same rule). A vacant entry's `insert` and an occupied entry's `remove`
// use it up; a second use panics with "entry already used". The
// functions that make a value (`or_insert_with`, `or_insert_with_key`) run
// before the map changes, so one that throws or panics leaves the map as it
// was and drops the key with the entry.
#pragma once

#include <new>
#include <type_traits>
#include <utility>

#include "pilv/collections/btree/insert.hpp"
#include "pilv/collections/btree/node.hpp"
#include "pilv/collections/btree/remove.hpp"
#include "vesh/config.hpp"
#include "vesh/option.hpp"
#include "vesh/panic/location.hpp"
#include "vesh/panicking.hpp"

namespace pilv::collections::btree::map {

template <class K, class V, class C>
class BTreeMap;

namespace detail {
[[noreturn]] inline VORN_COLD void entry_used(vesh::panic::Location loc) {
  vesh::panicking::panic("entry already used", loc);
}
}  // namespace detail

// A key the map does not hold yet, and where it would go.
template <class K, class V, class C>
class VacantEntry {
  using Handle = node::Handle<K, V>;
  using Location = vesh::panic::Location;

 public:
  VacantEntry(VacantEntry&&) = default;
  VacantEntry& operator=(VacantEntry&&) = default;

  const K& key(Location loc = Location::caller()) const {
    if (VORN_UNLIKELY(key_.is_none())) detail::entry_used(loc);
    return *key_;
  }
  // The key back, without inserting.
  K into_key(Location loc = Location::caller()) && {
    if (VORN_UNLIKELY(key_.is_none())) detail::entry_used(loc);
    return std::move(key_).unwrap();
  }

  // Inserts the key with `value` and returns the value in the map.
  V& insert(V value, Location loc = Location::caller()) {
    if (VORN_UNLIKELY(key_.is_none())) detail::entry_used(loc);
    // Boxing a key or value whose move may throw happens before the map
    // changes.
    decltype(auto) key = node::Slot<K>::wrap(std::move(*key_));
    decltype(auto) val = node::Slot<V>::wrap(std::move(value));
    node::Handle<K, V> at;
    if (at_.node == nullptr) {
      node::LeafNode<K, V>* leaf = node::new_leaf<K, V>();
      node::leaf_insert_fit<K, V>(leaf, 0, std::forward<decltype(key)>(key), std::forward<decltype(val)>(val));
      map_->root_ = {leaf, 0};
      at = {leaf, 0, 0};
    } else {
      at = node::insert_recursing(map_->root_, at_, std::forward<decltype(key)>(key),
                                  std::forward<decltype(val)>(val));
    }
    ++map_->length_;
    key_ = vesh::None;
    return at.node->val(at.idx);
  }

 private:
  friend class BTreeMap<K, V, C>;
  VacantEntry(BTreeMap<K, V, C>* map, Handle at, K key) : map_(map), at_(at), key_(std::move(key)) {}

  BTreeMap<K, V, C>* map_;
  Handle at_;  // the leaf edge; a null node when the map has no root yet
  vesh::Option<K> key_;
};

// A key the map holds, with its value.
template <class K, class V, class C>
class OccupiedEntry {
  using Handle = node::Handle<K, V>;
  using Location = vesh::panic::Location;

 public:
  OccupiedEntry(OccupiedEntry&&) = default;
  OccupiedEntry& operator=(OccupiedEntry&&) = default;

  const K& key(Location loc = Location::caller()) const { return live(loc).node->key(at_.idx); }
  const V& get(Location loc = Location::caller()) const { return live(loc).node->val(at_.idx); }
  V& get_mut(Location loc = Location::caller()) { return live(loc).node->val(at_.idx); }
  // The value in the map, which outlives the entry.
  V& into_mut(Location loc = Location::caller()) { return get_mut(loc); }

  // Puts `value` in and returns the old one; the key stays.
  V insert(V value, Location loc = Location::caller()) {
    live(loc);
    return map_->replace_value(at_, std::move(value));
  }
  // Takes the entry out of the map.
  V remove(Location loc = Location::caller()) { return std::move(remove_entry(loc).second); }
  std::pair<K, V> remove_entry(Location loc = Location::caller()) {
    live(loc);
    BTreeMap<K, V, C>* map = std::exchange(map_, nullptr);
    return map->take_kv(at_);
  }

 private:
  friend class BTreeMap<K, V, C>;
  OccupiedEntry(BTreeMap<K, V, C>* map, Handle at) : map_(map), at_(at) {}

  const Handle& live(Location loc) const {
    if (VORN_UNLIKELY(map_ == nullptr)) detail::entry_used(loc);
    return at_;
  }

  BTreeMap<K, V, C>* map_;  // null once removed
  Handle at_;
};

// Either of the two.
template <class K, class V, class C>
class Entry {
 public:
  Entry(VacantEntry<K, V, C> e) : occupied_(false) { new (&vacant_) VacantEntry<K, V, C>(std::move(e)); }
  Entry(OccupiedEntry<K, V, C> e) : occupied_(true) { new (&occupied_entry_) OccupiedEntry<K, V, C>(std::move(e)); }
  Entry(Entry&& other) : occupied_(other.occupied_) {
    if (occupied_)
      new (&occupied_entry_) OccupiedEntry<K, V, C>(std::move(other.occupied_entry_));
    else
      new (&vacant_) VacantEntry<K, V, C>(std::move(other.vacant_));
  }
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;
  Entry& operator=(Entry&&) = delete;
  ~Entry() {
    if (occupied_)
      occupied_entry_.~OccupiedEntry();
    else
      vacant_.~VacantEntry();
  }

  bool is_occupied() const { return occupied_; }
  bool is_vacant() const { return !occupied_; }
  vesh::Option<VacantEntry<K, V, C>&> vacant() & {
    if (occupied_) return vesh::None;
    return vesh::Option<VacantEntry<K, V, C>&>(vacant_);
  }
  vesh::Option<OccupiedEntry<K, V, C>&> occupied() & {
    if (!occupied_) return vesh::None;
    return vesh::Option<OccupiedEntry<K, V, C>&>(occupied_entry_);
  }
  // The entries of a temporary Entry would go with it.
  vesh::Option<VacantEntry<K, V, C>&> vacant() && = delete;
  vesh::Option<OccupiedEntry<K, V, C>&> occupied() && = delete;

  const K& key(vesh::panic::Location loc = vesh::panic::Location::caller()) const {
    return occupied_ ? occupied_entry_.key(loc) : vacant_.key(loc);
  }

  // The value in the map, inserting `value` if the key is vacant.
  V& or_insert(V value, vesh::panic::Location loc = vesh::panic::Location::caller()) {
    if (occupied_) return occupied_entry_.get_mut(loc);
    return vacant_.insert(std::move(value), loc);
  }
  // The same, the value made by `make()` only when needed.
  template <class F>
    requires std::is_invocable_r_v<V, F&>
  V& or_insert_with(F&& make, vesh::panic::Location loc = vesh::panic::Location::caller()) {
    if (occupied_) return occupied_entry_.get_mut(loc);
    return vacant_.insert(make(), loc);
  }
  // `make(key)` makes the value.
  template <class F>
    requires std::is_invocable_r_v<V, F&, const K&>
  V& or_insert_with_key(F&& make, vesh::panic::Location loc = vesh::panic::Location::caller()) {
    if (occupied_) return occupied_entry_.get_mut(loc);
    return vacant_.insert(make(vacant_.key(loc)), loc);
  }
  V& or_default(vesh::panic::Location loc = vesh::panic::Location::caller())
    requires std::is_default_constructible_v<V>
  {
    if (occupied_) return occupied_entry_.get_mut(loc);
    return vacant_.insert(V(), loc);
  }
  // Runs `f` on the value of an occupied entry; a vacant entry stays as it is.
  template <class F>
    requires std::is_invocable_v<F&, V&>
  Entry& and_modify(F&& f) & {
    if (occupied_) f(occupied_entry_.get_mut());
    return *this;
  }
  template <class F>
    requires std::is_invocable_v<F&, V&>
  Entry&& and_modify(F&& f) && {
    if (occupied_) f(occupied_entry_.get_mut());
    return std::move(*this);
  }

 private:
  bool occupied_;
  union {
    VacantEntry<K, V, C> vacant_;
    OccupiedEntry<K, V, C> occupied_entry_;
  };
};

}  // namespace pilv::collections::btree::map
