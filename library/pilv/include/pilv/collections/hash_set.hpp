// `HashSet<T, S>`: a hash table of distinct values.
//
//   using Seen = pilv::collections::HashSet<pilv::String, nusk::collections::hash::map::RandomState>;
//   Seen seen;
//   seen.insert(pilv::String("a"));     // true: it is new
//   seen.insert(pilv::String("a"));     // false: already there, the set is unchanged
//   seen.contains("a");                 // a literal finds a String
//   seen.remove("a");                   // true
//   for (const pilv::String& s : seen) ...
//
// Programs use nusk::collections::HashSet, whose S defaults to RandomState.
// The table, its lookups (pilv/collections/hash/borrow.hpp) and its
// promises are those of HashMap (pilv/collections/hash_map.hpp); the
// values cannot change in place. Debug: "{1, 2}", in iteration order.
#pragma once

#include <concepts>
#include <initializer_list>
#include <iterator>
#include <type_traits>
#include <utility>

#include "pilv/collections/hash/borrow.hpp"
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

template <class T, class S>
class HashSet {
  using Table = hash::RawTable<T>;

  static_assert(vesh::hash::Hashable<T>, "a HashSet value must be Hashable (vesh/hash/hash.hpp)");
  static_assert(vesh::hash::BuildHasher<S>, "S must build hashers (vesh::hash::BuildHasher)");

 public:
  using value_type = T;
  class Drain;

  HashSet()
    requires std::default_initializable<S>
      : table_(), hasher_() {}
  explicit HashSet(S hasher) : table_(), hasher_(std::move(hasher)) {}
  static HashSet with_hasher(S hasher) { return HashSet(std::move(hasher)); }
  static HashSet with_capacity(usize capacity)
    requires std::default_initializable<S>
  {
    return with_capacity_and_hasher(capacity, S());
  }
  static HashSet with_capacity_and_hasher(usize capacity, S hasher) {
    HashSet s(std::move(hasher));
    s.table_ = Table::with_capacity(capacity);
    return s;
  }
  HashSet(std::initializer_list<T> values)
    requires std::default_initializable<S> && std::is_copy_constructible_v<T>
      : HashSet() {
    reserve(values.size());
    for (const T& v : values) insert(v);
  }

  HashSet(const HashSet&) = default;
  HashSet& operator=(const HashSet&) = default;
  HashSet(HashSet&&) noexcept(std::is_nothrow_move_constructible_v<S>) = default;
  HashSet& operator=(HashSet&&) noexcept(std::is_nothrow_move_assignable_v<S>) = default;
  HashSet clone() const { return *this; }

  usize len() const { return table_.len(); }
  bool is_empty() const { return table_.len() == 0; }
  usize capacity() const { return table_.capacity(); }
  const S& hasher() const { return hasher_; }
  void reserve(usize additional) { table_.reserve(additional, value_hasher()); }
  void shrink_to_fit() { table_.shrink_to(0, value_hasher()); }
  void shrink_to(usize min_capacity) { table_.shrink_to(min_capacity, value_hasher()); }
  void clear() { table_.clear(); }

  template <class Q>
    requires LookupKey<T, Q>
  bool contains(const Q& value) const {
    return find(value) != nullptr;
  }
  // The stored value equal to `value`.
  template <class Q>
    requires LookupKey<T, Q>
  vesh::Option<const T&> get(const Q& value) const& {
    const T* found = find(value);
    if (found == nullptr) return vesh::None;
    return vesh::Option<const T&>(*found);
  }
  template <class Q>
  void get(const Q&) && = delete;

  // Adds `value` unless an equal one is there: true when it was added.
  bool insert(T value) {
    u64 hash = make_hash(value);
    if (table_.find(hash, [&value](const T& v) { return Borrow<T>::borrow(v) == Borrow<T>::borrow(value); }) != nullptr) return false;
    table_.insert_new(hash, value_hasher(), std::move(value));
    return true;
  }
  // Adds `value`, replacing an equal one: the replaced value, or None.
  vesh::Option<T> replace(T value) {
    u64 hash = make_hash(value);
    T* found = table_.find(hash, [&value](const T& v) { return Borrow<T>::borrow(v) == Borrow<T>::borrow(value); });
    if (found != nullptr) {
      vesh::Option<T> old(std::move(*found));
      *found = std::move(value);
      return old;
    }
    table_.insert_new(hash, value_hasher(), std::move(value));
    return vesh::None;
  }
  // True when a value equal to `value` was there and is gone now.
  template <class Q>
    requires LookupKey<T, Q>
  bool remove(const Q& value) {
    T* found = find(value);
    if (found == nullptr) return false;
    table_.erase(found);
    return true;
  }
  // Takes the stored value equal to `value` out.
  template <class Q>
    requires LookupKey<T, Q>
  vesh::Option<T> take(const Q& value) {
    T* found = find(value);
    if (found == nullptr) return vesh::None;
    vesh::Option<T> out(std::move(*found));
    table_.erase(found);
    return out;
  }

  // Keeps the values for which `keep(value)` is true.
  template <class F>
  void retain(F&& keep) {
    hash::RawIter<T> it = table_.iter();
    while (T* v = it.next())
      if (!keep(static_cast<const T&>(*v))) table_.erase(v);
  }

  // Takes every value out, leaving the set empty with its block.
  Drain drain() & { return Drain(*this); }
  Drain drain() && = delete;

  template <class R>
  void extend(R&& values) {
    for (auto&& v : values) {
      if constexpr (std::is_rvalue_reference_v<R&&>) {
        insert(T(std::move(v)));
      } else {
        insert(T(v));
      }
    }
  }

  // A forward iterator over the values, read-only.
  class Iter {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    Iter() : item_(nullptr) {}
    explicit Iter(hash::RawIter<T> raw) : raw_(raw), item_(raw_.next()) {}
    const T& operator*() const { return *item_; }
    const T* operator->() const { return item_; }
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
    usize len() const { return item_ == nullptr ? 0 : raw_.len() + 1; }

   private:
    hash::RawIter<T> raw_;
    T* item_;
  };
  using iterator = Iter;
  using const_iterator = Iter;
  Iter begin() const { return Iter(table_.iter()); }
  Iter end() const { return Iter(); }

  // Whether every value of this set is in `other`.
  bool is_subset(const HashSet& other) const {
    if (len() > other.len()) return false;
    for (const T& v : *this)
      if (!other.contains(v)) return false;
    return true;
  }

  friend bool operator==(const HashSet& a, const HashSet& b) { return a.len() == b.len() && a.is_subset(b); }

  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const
    requires vesh::fmt::Implements<vesh::fmt::Debug, T>
  {
    return f.debug_set().entries(*this).finish();
  }

  // The values taken out one at a time; the set is empty once the Drain is
  // gone, the values not taken destroyed then.
  class Drain {
   public:
    Drain(Drain&& other) noexcept
        : set_(std::exchange(other.set_, nullptr)), it_(other.it_), current_(std::exchange(other.current_, nullptr)) {}
    Drain(const Drain&) = delete;
    Drain& operator=(const Drain&) = delete;
    Drain& operator=(Drain&&) = delete;
    ~Drain() {
      if (set_ == nullptr) return;
      struct Forget {
        Table* table;
        ~Forget() { table->forget_elements(); }
      } forget{&set_->table_};
      if (current_ != nullptr) current_->~T();
      Table::drop_from(it_);
    }

    vesh::Option<T> next() {
      if (current_ == nullptr) return vesh::None;
      vesh::Option<T> out(std::move(*current_));
      current_->~T();
      current_ = it_.next();
      return out;
    }
    usize len() const { return current_ == nullptr ? 0 : it_.len() + 1; }

    // Range-for hands out each value as a modifiable reference.
    vesh::iter::NextCursor<Drain> begin() { return vesh::iter::NextCursor<Drain>(*this); }
    vesh::iter::End end() const { return {}; }

   private:
    friend class HashSet;
    explicit Drain(HashSet& set) : set_(&set), it_(set.table_.iter()), current_(it_.next()) {}

    HashSet* set_;
    hash::RawIter<T> it_;
    T* current_;
  };

 private:
  template <class Q>
  VORN_INLINE u64 make_hash(const Q& value) const noexcept(noexcept(vesh::hash::hash_one(hasher_, value))) {
    return vesh::hash::hash_one(hasher_, value);
  }
  auto value_hasher() const {
    return [this](const T& v) noexcept(noexcept(make_hash(v))) { return make_hash(v); };
  }
  template <class Q>
  VORN_INLINE T* find(const Q& value) const {
    auto&& form = lookup_form<T>(value);
    u64 hash = make_hash(form);
    return table_.find(hash, [&form](const T& v) { return Borrow<T>::borrow(v) == form; });
  }

  Table table_;
  S hasher_;
};

}  // namespace pilv::collections
