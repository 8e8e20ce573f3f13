// `Borrow<K>`: the borrowed form in which a hash table's key of type K may
// be looked up, so a map keyed by String finds "word" without making a
// String.
//
//   pilv::collections::HashMap<pilv::String, int, S> m = ...;
//   m.get("word");              // a literal, a str, or a String
//   m.contains_key(vesh::str(buf, n));
//
// `Borrow<K>::Borrowed` is K itself unless specialised: String borrows as
// `vesh::str`, `Vec<T>` as `vesh::Slice<const T>`. A specialisation must
// keep the two in step: a key and its borrowed form hash alike (Hash<K> and
// Hash<Borrowed>) and compare equal with `==`. A lookup takes the key
// itself or anything that converts to the borrowed form, so a map of u64
// answers `get(3)` too.
#pragma once

#include <concepts>
#include <type_traits>

#include "pilv/string.hpp"
#include "pilv/vec.hpp"
#include "vesh/slice.hpp"
#include "vesh/str.hpp"

namespace pilv::collections {

template <class K>
struct Borrow {
  using Borrowed = K;
  static const K& borrow(const K& key) { return key; }
};

template <>
struct Borrow<String> {
  using Borrowed = vesh::str;
  static vesh::str borrow(const String& key) { return key.as_str(); }
};

template <class T>
struct Borrow<vec::Vec<T>> {
  using Borrowed = vesh::Slice<const T>;
  static vesh::Slice<const T> borrow(const vec::Vec<T>& key) { return key.as_slice(); }
};

template <class K>
using Borrowed = typename Borrow<K>::Borrowed;

// What a table keyed by K can be asked with.
template <class K, class Q>
concept LookupKey = std::same_as<Q, K> || std::convertible_to<const Q&, Borrowed<K>>;

// The form in which `key` is hashed and compared: a borrow of the key
// itself, or the key converted to the borrowed form.
template <class K, class Q>
VORN_INLINE decltype(auto) lookup_form(const Q& key) {
  if constexpr (std::same_as<Q, K>) {
    return Borrow<K>::borrow(key);
  } else if constexpr (std::same_as<Q, Borrowed<K>>) {
    return static_cast<const Q&>(key);
  } else {
    return Borrowed<K>(key);
  }
}

}  // namespace pilv::collections
