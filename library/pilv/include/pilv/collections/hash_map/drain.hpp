// `Drain`: every entry of a HashMap taken out, one at a time, as
// std::pair<K, V>.
//
//   for (auto&& [word, n] : counts.drain()) keep(std::move(word), n);
//   // counts is empty now, with its block kept for reuse
//
// The map is empty once the Drain is gone, whether or not every entry was
// taken: the ones left are destroyed then. The map may not be used while
// the Drain lives.
#pragma once

#include <utility>

#include "pilv/collections/hash_map.hpp"
#include "vesh/config.hpp"
#include "vesh/iter/next_cursor.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"

namespace pilv::collections::hash_map {

template <class K, class V, class S>
class Drain {
  using Map = HashMap<K, V, S>;
  using Item = KeyValue<K, V>;
  using Table = hash::RawTable<Item>;

 public:
  Drain(Drain&& other) noexcept
      : map_(std::exchange(other.map_, nullptr)), it_(other.it_), current_(std::exchange(other.current_, nullptr)) {}
  Drain(const Drain&) = delete;
  Drain& operator=(const Drain&) = delete;
  Drain& operator=(Drain&&) = delete;
  ~Drain() {
    if (map_ == nullptr) return;
    struct Forget {
      Table* table;
      ~Forget() { table->forget_elements(); }
    } forget{&map_->table_};
    if (current_ != nullptr) current_->~Item();
    Table::drop_from(it_);
  }

  // The next entry, or None.
  vesh::Option<std::pair<K, V>> next() {
    if (current_ == nullptr) return vesh::None;
    // Moved out first: a move that throws leaves the entry to the destructor.
    vesh::Option<std::pair<K, V>> out(std::pair<K, V>(std::move(current_->key_), std::move(current_->value_)));
    current_->~Item();
    current_ = it_.next();
    return out;
  }
  // The entries not yet taken.
  usize len() const { return current_ == nullptr ? 0 : it_.len() + 1; }

  // Range-for hands out each pair as a modifiable reference, so that
  // move-only keys and values can be moved on.
  vesh::iter::NextCursor<Drain> begin() { return vesh::iter::NextCursor<Drain>(*this); }
  vesh::iter::End end() const { return {}; }

 private:
  friend class HashMap<K, V, S>;
  explicit Drain(Map& map) : map_(&map), it_(map.table_.iter()), current_(it_.next()) {}

  Map* map_;
  hash::RawIter<Item> it_;
  Item* current_;  // the next entry to hand out, still in the table
};

}  // namespace pilv::collections::hash_map

namespace pilv::collections {

template <class K, class V, class S>
hash_map::Drain<K, V, S> HashMap<K, V, S>::drain() & {
  return Drain(*this);
}

}  // namespace pilv::collections
