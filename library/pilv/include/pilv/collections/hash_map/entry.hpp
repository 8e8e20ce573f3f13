// `Entry`: the place of one key in a HashMap, found by one lookup, that
// then reads, changes or fills it without looking again.
//
//   counts.entry(word).or_insert(0) += 1;
//   counts.entry(word).and_modify([](int& n) { ++n; }).or_insert(1);
//   auto& list = index.entry(key).or_insert_with([] { return pilv::Vec<int>(); });
//   index.entry(key).or_default();
//
// For a key that is not there, `entry` makes room for one more entry at
// once, so filling it never moves the map. The Entry holds the key it was
// given; filling a vacant place stores that key, and an occupied place
// keeps its own. The map may not be used otherwise while an Entry lives.
#pragma once

#include <type_traits>
#include <utility>

#include "pilv/collections/hash_map.hpp"
#include "vesh/config.hpp"
#include "vesh/primitives.hpp"

namespace pilv::collections::hash_map {

template <class K, class V, class S>
class Entry {
  using Map = HashMap<K, V, S>;
  using Item = KeyValue<K, V>;

 public:
  Entry(Entry&&) = default;
  Entry(const Entry&) = delete;
  Entry& operator=(const Entry&) = delete;
  Entry& operator=(Entry&&) = delete;

  bool is_occupied() const { return item_ != nullptr; }
  // The key of the place: the stored one when occupied.
  const K& key() const { return item_ != nullptr ? item_->key_ : key_; }

  // Runs `f` on the value when the place is occupied.
  template <class F>
  Entry& and_modify(F&& f) & {
    if (item_ != nullptr) std::forward<F>(f)(item_->value_);
    return *this;
  }
  template <class F>
  Entry&& and_modify(F&& f) && {
    if (item_ != nullptr) std::forward<F>(f)(item_->value_);
    return std::move(*this);
  }

  // The value, after storing `value` if the place was vacant.
  V& or_insert(V value) {
    if (item_ != nullptr) return item_->value_;
    return fill(std::move(value));
  }
  // As or_insert with `make()`, called only when vacant. A `make` that
  // panics leaves the map without the key.
  template <class F>
  V& or_insert_with(F&& make) {
    if (item_ != nullptr) return item_->value_;
    return fill(std::forward<F>(make)());
  }
  // As or_insert_with, `make` receiving the key.
  template <class F>
  V& or_insert_with_key(F&& make) {
    if (item_ != nullptr) return item_->value_;
    return fill(std::forward<F>(make)(static_cast<const K&>(key_)));
  }
  V& or_default()
    requires std::default_initializable<V>
  {
    if (item_ != nullptr) return item_->value_;
    return fill(V());
  }

 private:
  friend class HashMap<K, V, S>;
  Entry(Map& map, u64 hash, K key, Item* item) : map_(&map), hash_(hash), key_(std::move(key)), item_(item) {}

  V& fill(V value) {
    Item& item = map_->table_.insert_new(hash_, map_->item_hasher(), std::move(key_), std::move(value));
    item_ = &item;
    return item.value_;
  }

  Map* map_;
  u64 hash_;
  K key_;
  Item* item_;
};

}  // namespace pilv::collections::hash_map

namespace pilv::collections {

template <class K, class V, class S>
hash_map::Entry<K, V, S> HashMap<K, V, S>::entry(K key) & {
  u64 hash = make_hash(key);
  Item* item = table_.find(
      hash, [&key](const Item& i) { return Borrow<K>::borrow(i.key_) == Borrow<K>::borrow(key); });
  // Room now, so that filling the place cannot move the map.
  if (item == nullptr) reserve(1);
  return Entry(*this, hash, std::move(key), item);
}

}  // namespace pilv::collections
