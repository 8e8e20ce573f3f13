// `HashMap<K, V, S>`: a hash table from keys to values.
//
//   using Counts = pilv::collections::HashMap<pilv::String, int, nusk::collections::hash::map::RandomState>;
//   Counts counts;                                 // allocates nothing yet
//   counts.insert(pilv::String("a"), 1);           // None: it was not there
//   counts.entry(pilv::String("b")).and_modify([](int& n) { ++n; }).or_insert(1);
//   counts.get("a");                               // Some(1): a literal finds a String key
//   if (auto n = counts.get_mut("a")) *n += 1;
//   counts.remove("a");                            // Some(2)
//   for (auto& [word, n] : counts) ...             // word: const String&, n: int&
//   counts.retain([](const pilv::String&, int& n) { return n > 1; });
//
// Programs use nusk::collections::HashMap, whose S defaults to RandomState:
// that needs the operating system's random bytes, so this layer takes S
// from the caller. S builds the hashers (`vesh::hash::BuildHasher`), and K
// must be Hashable and comparable with `==`; equal keys must hash alike.
// Lookups take the key, anything convertible to its borrowed form (a `str`
// for a String key, see pilv/collections/hash/borrow.hpp) or to the key
// type itself.
//
// The table is open addressing in the SwissTable layout
// (pilv/collections/hash/raw_table.hpp): elements live in one block, and
// inserting may move them, so a reference into the map lasts only until
// the next insertion. Iteration order is unspecified and changes as the map
// grows. A hasher, an `==` or a constructor that throws or panics leaves a
// valid map and leaks nothing (see RawTable for what growth promises).
// Copies keep the hasher's state, so a copy of a RandomState map hashes as
// the original. Debug: "{"a": 1, "b": 2}", in iteration order.
#pragma once

#include <concepts>
#include <initializer_list>
#include <iterator>
#include <type_traits>
#include <utility>

#include "pilv/collections/hash/borrow.hpp"
#include "pilv/collections/hash/key_value.hpp"
#include "pilv/collections/hash/raw_table.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/hash/hash.hpp"
#include "vesh/iter/next_cursor.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"

namespace pilv::collections {

using vesh::u64;
using vesh::usize;

namespace hash_map {
template <class K, class V, class S>
class Entry;
template <class K, class V, class S>
class Drain;
}  // namespace hash_map

template <class K, class V, class S>
class HashMap {
  using Item = KeyValue<K, V>;
  using Table = hash::RawTable<Item>;

  static_assert(vesh::hash::Hashable<K>, "a HashMap key must be Hashable (vesh/hash/hash.hpp)");
  static_assert(vesh::hash::BuildHasher<S>, "S must build hashers (vesh::hash::BuildHasher)");

 public:
  using key_type = K;
  using mapped_type = V;
  using value_type = Item;
  using Entry = hash_map::Entry<K, V, S>;
  using Drain = hash_map::Drain<K, V, S>;

  // ---- Construction

  HashMap()
    requires std::default_initializable<S>
      : table_(), hasher_() {}
  explicit HashMap(S hasher) : table_(), hasher_(std::move(hasher)) {}
  static HashMap with_hasher(S hasher) { return HashMap(std::move(hasher)); }
  static HashMap with_capacity(usize capacity)
    requires std::default_initializable<S>
  {
    return with_capacity_and_hasher(capacity, S());
  }
  static HashMap with_capacity_and_hasher(usize capacity, S hasher) {
    HashMap m(std::move(hasher));
    m.table_ = Table::with_capacity(capacity);
    return m;
  }
  // Each pair inserted in order: a later pair with an equal key wins.
  HashMap(std::initializer_list<std::pair<K, V>> pairs)
    requires std::default_initializable<S> && std::is_copy_constructible_v<K> && std::is_copy_constructible_v<V>
      : HashMap() {
    reserve(pairs.size());
    for (const auto& [k, v] : pairs) insert(k, v);
  }

  HashMap(const HashMap&) = default;
  HashMap& operator=(const HashMap&) = default;
  HashMap(HashMap&& other) noexcept(std::is_nothrow_move_constructible_v<S>) = default;
  HashMap& operator=(HashMap&& other) noexcept(std::is_nothrow_move_assignable_v<S>) = default;
  HashMap clone() const { return *this; }

  // ---- Size

  usize len() const { return table_.len(); }
  bool is_empty() const { return table_.len() == 0; }
  // How many entries fit before the map grows.
  usize capacity() const { return table_.capacity(); }
  const S& hasher() const { return hasher_; }

  // Room for `additional` more entries without growing; panics with
  // "capacity overflow" when that cannot be counted.
  void reserve(usize additional) { table_.reserve(additional, item_hasher()); }
  // The smallest block that holds the entries.
  void shrink_to_fit() { table_.shrink_to(0, item_hasher()); }
  void shrink_to(usize min_capacity) { table_.shrink_to(min_capacity, item_hasher()); }
  // Removes every entry; the block stays for reuse.
  void clear() { table_.clear(); }

  // ---- Lookups

  template <class Q>
    requires LookupKey<K, Q>
  bool contains_key(const Q& key) const {
    return find(key) != nullptr;
  }

  template <class Q>
    requires LookupKey<K, Q>
  vesh::Option<const V&> get(const Q& key) const& {
    const Item* item = find(key);
    if (item == nullptr) return vesh::None;
    return vesh::Option<const V&>(item->value_);
  }
  template <class Q>
    requires LookupKey<K, Q>
  vesh::Option<V&> get_mut(const Q& key) & {
    Item* item = find(key);
    if (item == nullptr) return vesh::None;
    return vesh::Option<V&>(item->value_);
  }
  // The stored key and its value.
  template <class Q>
    requires LookupKey<K, Q>
  vesh::Option<const Item&> get_key_value(const Q& key) const& {
    const Item* item = find(key);
    if (item == nullptr) return vesh::None;
    return vesh::Option<const Item&>(*item);
  }
  // A borrow of a temporary map would dangle at the end of the statement.
  template <class Q>
  void get(const Q&) && = delete;
  template <class Q>
  void get_mut(const Q&) && = delete;
  template <class Q>
  void get_key_value(const Q&) && = delete;

  // ---- Changes

  // Puts `value` under `key`: None when the key was new, otherwise the old
  // value (the stored key stays, the new one is dropped).
  vesh::Option<V> insert(K key, V value) {
    u64 hash = make_hash(key);
    Item* item = table_.find(
        hash, [&key](const Item& i) { return Borrow<K>::borrow(i.key_) == Borrow<K>::borrow(key); });
    if (item != nullptr) {
      vesh::Option<V> old(std::move(item->value_));
      item->value_ = std::move(value);
      return old;
    }
    table_.insert_new(hash, item_hasher(), std::move(key), std::move(value));
    return vesh::None;
  }

  // Takes the entry out: its value, or None.
  template <class Q>
    requires LookupKey<K, Q>
  vesh::Option<V> remove(const Q& key) {
    Item* item = find(key);
    if (item == nullptr) return vesh::None;
    // Moved out before the entry goes: a move that throws leaves it there.
    vesh::Option<V> out(std::move(item->value_));
    table_.erase(item);
    return out;
  }
  // Takes the entry out with its stored key.
  template <class Q>
    requires LookupKey<K, Q>
  vesh::Option<std::pair<K, V>> remove_entry(const Q& key) {
    Item* item = find(key);
    if (item == nullptr) return vesh::None;
    vesh::Option<std::pair<K, V>> out(std::pair<K, V>(std::move(item->key_), std::move(item->value_)));
    table_.erase(item);
    return out;
  }

  // The place of `key`, for reading, changing or filling it in one lookup
  // (pilv/collections/hash_map/entry.hpp).
  Entry entry(K key) &;
  Entry entry(K key) && = delete;

  // Keeps the entries for which `keep(key, value)` is true; it may change
  // the values. Each entry is seen once. When `keep` panics, the entries it
  // rejected so far are gone and the rest stay.
  template <class F>
  void retain(F&& keep) {
    hash::RawIter<Item> it = table_.iter();
    while (Item* item = it.next())
      if (!keep(static_cast<const K&>(item->key_), item->value_)) table_.erase(item);
  }

  // Takes every entry out, as std::pair<K, V>, leaving the map empty with
  // its block (pilv/collections/hash_map/drain.hpp).
  Drain drain() &;
  Drain drain() && = delete;

  // Inserts each pair of a range (`.first`/`.second` or a tuple-like
  // pair): copies from a range the caller keeps, moves from one it gives up.
  template <class R>
  void extend(R&& pairs) {
    for (auto&& pair : pairs) {
      auto&& [k, v] = pair;
      if constexpr (std::is_rvalue_reference_v<R&&>) {
        insert(K(std::move(k)), V(std::move(v)));
      } else {
        insert(K(k), V(v));
      }
    }
  }

  // ---- Iteration

  // A forward iterator; the end is the iterator past the last entry, so
  // the standard algorithms take a pair of them.
  template <bool Const>
  class Iter {
    using Ref = std::conditional_t<Const, const Item&, Item&>;

   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Item;
    using difference_type = std::ptrdiff_t;
    using pointer = std::conditional_t<Const, const Item*, Item*>;
    using reference = Ref;

    Iter() : item_(nullptr) {}
    explicit Iter(hash::RawIter<Item> raw) : raw_(raw), item_(raw_.next()) {}
    // A mutable iterator views as a const one.
    operator Iter<true>() const
      requires(!Const)
    {
      return Iter<true>(raw_, item_);
    }
    Ref operator*() const { return *item_; }
    pointer operator->() const { return item_; }
    Iter& operator++() {
      item_ = raw_.next();
      return *this;
    }
    Iter operator++(int) {
      Iter before = *this;
      ++*this;
      return before;
    }
    friend bool operator==(const Iter& a, const Iter& b) { return a.item_ == b.item_; }
    // The entries not yet reached, this one included.
    usize len() const { return item_ == nullptr ? 0 : raw_.len() + 1; }

   private:
    friend class Iter<!Const>;
    Iter(hash::RawIter<Item> raw, Item* item) : raw_(raw), item_(item) {}

    hash::RawIter<Item> raw_;
    Item* item_;
  };
  using iterator = Iter<false>;
  using const_iterator = Iter<true>;

  iterator begin() { return iterator(table_.iter()); }
  const_iterator begin() const { return const_iterator(table_.iter()); }
  iterator end() { return iterator(); }
  const_iterator end() const { return const_iterator(); }

  // The keys, the values, or the values to change, as ranges.
  template <class Project, bool Const>
  class View {
   public:
    class Cursor {
     public:
      using iterator_category = std::forward_iterator_tag;
      using value_type = std::remove_cvref_t<decltype(Project{}(*std::declval<Iter<Const>>()))>;
      using difference_type = std::ptrdiff_t;
      using reference = decltype(Project{}(*std::declval<Iter<Const>>()));

      Cursor() = default;
      explicit Cursor(Iter<Const> it) : it_(it) {}
      reference operator*() const { return Project{}(*it_); }
      Cursor& operator++() {
        ++it_;
        return *this;
      }
      Cursor operator++(int) {
        Cursor before = *this;
        ++it_;
        return before;
      }
      friend bool operator==(const Cursor&, const Cursor&) = default;

     private:
      Iter<Const> it_;
    };
    explicit View(Iter<Const> first) : first_(first) {}
    Cursor begin() const { return Cursor(first_); }
    Cursor end() const { return Cursor(); }

   private:
    Iter<Const> first_;
  };
  struct ProjectKey {
    const K& operator()(const Item& i) const { return i.key_; }
  };
  struct ProjectValue {
    const V& operator()(const Item& i) const { return i.value_; }
  };
  struct ProjectValueMut {
    V& operator()(Item& i) const { return i.value_; }
  };
  View<ProjectKey, true> keys() const& { return View<ProjectKey, true>(begin()); }
  View<ProjectValue, true> values() const& { return View<ProjectValue, true>(begin()); }
  View<ProjectValueMut, false> values_mut() & { return View<ProjectValueMut, false>(begin()); }
  void keys() && = delete;
  void values() && = delete;
  void values_mut() && = delete;

  // ---- Comparison and formatting

  // Equal when both hold the same keys with equal values, whatever the
  // order or the hashers.
  friend bool operator==(const HashMap& a, const HashMap& b)
    requires std::equality_comparable<V>
  {
    if (a.len() != b.len()) return false;
    for (const Item& item : a) {
      vesh::Option<const V&> other = b.get(item.key());
      if (other.is_none() || !(*other == item.value())) return false;
    }
    return true;
  }

  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const
    requires vesh::fmt::Implements<vesh::fmt::Debug, K> && vesh::fmt::Implements<vesh::fmt::Debug, V>
  {
    vesh::fmt::builders::DebugMap m = f.debug_map();
    for (const Item& item : *this) m.entry(item.key_, item.value_);
    return m.finish();
  }

 private:
  friend class hash_map::Entry<K, V, S>;
  friend class hash_map::Drain<K, V, S>;

  template <class Q>
  VORN_INLINE u64 make_hash(const Q& key) const noexcept(noexcept(vesh::hash::hash_one(hasher_, key))) {
    return vesh::hash::hash_one(hasher_, key);
  }

  // What the table calls to hash a stored entry when it grows.
  auto item_hasher() const {
    return [this](const Item& item) noexcept(noexcept(make_hash(item.key_))) { return make_hash(item.key_); };
  }

  template <class Q>
  VORN_INLINE Item* find(const Q& key) const {
    auto&& form = lookup_form<K>(key);
    u64 hash = make_hash(form);
    return table_.find(hash, [&form](const Item& i) { return Borrow<K>::borrow(i.key_) == form; });
  }

  Table table_;
  S hasher_;
};

}  // namespace pilv::collections

#include "pilv/collections/hash_map/drain.hpp"
#include "pilv/collections/hash_map/entry.hpp"
