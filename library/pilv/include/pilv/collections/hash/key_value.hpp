// `KeyValue<K, V>`: one entry of a HashMap, its key (read-only from outside)
// and its value.
//
//   for (auto& [word, count] : counts) count += 1;       // word: const K&, count: V&
//   for (const auto& entry : counts) use(entry.key(), entry.value());
//
// It unpacks like a pair, with the key always const: changing a key in
// place would leave it in the wrong bucket.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "vesh/config.hpp"
#include "vesh/primitives.hpp"

namespace pilv::collections {

template <class K, class V, class S>
class HashMap;
namespace hash_map {
template <class K, class V, class S>
class Entry;
template <class K, class V, class S>
class Drain;
}  // namespace hash_map

template <class K, class V>
class KeyValue {
 public:
  template <class KK, class VV>
  KeyValue(KK&& key, VV&& value) : key_(std::forward<KK>(key)), value_(std::forward<VV>(value)) {}

  const K& key() const { return key_; }
  V& value() { return value_; }
  const V& value() const { return value_; }

  template <std::size_t I>
  decltype(auto) get() const {
    if constexpr (I == 0) {
      return static_cast<const K&>(key_);
    } else {
      return static_cast<const V&>(value_);
    }
  }
  template <std::size_t I>
  decltype(auto) get() {
    if constexpr (I == 0) {
      return static_cast<const K&>(key_);
    } else {
      return static_cast<V&>(value_);
    }
  }

 private:
  template <class, class, class>
  friend class HashMap;
  template <class, class, class>
  friend class hash_map::Entry;
  template <class, class, class>
  friend class hash_map::Drain;

  K key_;
  V value_;
};

}  // namespace pilv::collections

template <class K, class V>
struct std::tuple_size<pilv::collections::KeyValue<K, V>> : std::integral_constant<std::size_t, 2> {};
template <class K, class V>
struct std::tuple_element<0, pilv::collections::KeyValue<K, V>> {
  using type = const K;
};
template <class K, class V>
struct std::tuple_element<1, pilv::collections::KeyValue<K, V>> {
  using type = V;
};
