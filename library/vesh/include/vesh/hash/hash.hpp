// `Hash<T>`: how a value feeds a `Hasher`, and `BuildHasher`, the maker of
// fresh hashers that a hash table holds.
//
// A type takes part with a member function template `hash`, feeding each of
// the fields that its `==` compares:
//
//   struct Point {
//     int x, y;
//     friend bool operator==(const Point&, const Point&) = default;
//     template <class H>
//     void hash(H& state) const {
//       vesh::hash::Hash<int>::hash(x, state);
//       vesh::hash::Hash<int>::hash(y, state);
//     }
//   };
//
// or, for a type it cannot change, by specialising the trait:
//
//   template <> struct vesh::hash::Hash<Other> {
//     template <vesh::hash::Hasher H> static void hash(const Other& v, H& state) { ... }
//   };
//
// The one rule: values that compare equal feed the same bytes. Values that
// hold a variable number of pieces write something that ends each (text
// ends with the byte 0xFF, a slice starts with its length), so ("ab", "c")
// and ("a", "bc") feed different bytes.
//
//   vesh::hash::hash_one(builder, value);   // a fresh hasher from `builder`, `value` fed, finished
//
// `Hashable<T>` tells whether T takes part. Integers, characters, bool,
// enumerations, pointers (by address), `()`, `str`, slices, arrays,
// `Option` and `std::pair` do (vesh/hash/impls.hpp); `std::tuple` does with
// vesh/hash/std_tuple.hpp; `pilv::String` and `pilv::Vec` hash as their text
// and their slice.
#pragma once

#include <concepts>
#include <type_traits>
#include <utility>

#include "vesh/config.hpp"
#include "vesh/hash/hasher.hpp"
#include "vesh/primitives.hpp"

namespace vesh::hash {

template <class T>
struct Hash {
  template <Hasher H>
    requires requires(const T& v, H& h) { v.hash(h); }
  VORN_INLINE static void hash(const T& value, H& state) noexcept(noexcept(value.hash(state))) {
    value.hash(state);
  }
};

namespace detail {
// A hasher that exists only to ask whether a type can be hashed by any
// hasher; it is never built.
struct ProbeHasher {
  void write(Slice<const u8>);
  u64 finish() const;
};
}  // namespace detail

template <class T>
concept Hashable = requires(const T& value, detail::ProbeHasher& state) { Hash<T>::hash(value, state); };

// A maker of hashers: each `build_hasher()` gives a fresh one in the same
// starting state, so equal values hash alike through any of them.
template <class B>
concept BuildHasher = requires(const B& b) {
  { b.build_hasher() } -> Hasher;
};

// The hash of one value through a fresh hasher of `builder`.
template <BuildHasher B, Hashable T>
VORN_INLINE u64 hash_one(const B& builder, const T& value) noexcept(
    noexcept(builder.build_hasher()) &&
    noexcept(Hash<T>::hash(value, std::declval<decltype(builder.build_hasher())&>())) &&
    noexcept(std::declval<const decltype(builder.build_hasher())&>().finish())) {
  auto state = builder.build_hasher();
  Hash<T>::hash(value, state);
  return state.finish();
}

// Builds default-constructed hashers of type H: for a table whose keys need
// no secret, as in a test.
template <Hasher H>
struct BuildHasherDefault {
  H build_hasher() const noexcept(std::is_nothrow_default_constructible_v<H>) { return H(); }
  friend constexpr bool operator==(BuildHasherDefault, BuildHasherDefault) { return true; }
};

}  // namespace vesh::hash

#include "vesh/hash/impls.hpp"
