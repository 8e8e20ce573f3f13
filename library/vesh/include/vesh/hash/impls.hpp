// `Hash` of the vocabulary values: integers, characters, bool, enumerations,
// pointers, `()`, `str`, slices, arrays, `Option` and `std::pair`.
//
//   integers, characters, bool   their bytes, little-endian, by width
//   enumerations                 as their underlying integer
//   pointers                     the address, as a machine word
//   ()                           nothing
//   str                          the bytes, then 0xFF (no UTF-8 text holds that byte)
//   Slice<T>, T[N]               the length as a machine word, then each element
//   Option<T>                    0 for None; 1 then the value for Some
//   std::pair<A, B>              first, then second
//
// A slice of integers is written in one piece: the same bytes the elements
// give one by one, in one call.
#pragma once

#include <type_traits>
#include <utility>

#include "vesh/config.hpp"
#include "vesh/hash/hash.hpp"
#include "vesh/hash/hasher.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"
#include "vesh/str_/core.hpp"

namespace vesh::hash {

template <Integer T>
struct Hash<T> {
  template <Hasher H>
  VORN_INLINE static void hash(T value, H& state) noexcept(NothrowHasher<H>) {
    write_integer(state, value);
  }
};

template <class T>
  requires std::is_enum_v<T>
struct Hash<T> {
  template <Hasher H>
  VORN_INLINE static void hash(T value, H& state) noexcept(NothrowHasher<H>) {
    write_integer(state, static_cast<std::underlying_type_t<T>>(value));
  }
};

template <class T>
  requires std::is_pointer_v<T>
struct Hash<T> {
  template <Hasher H>
  VORN_INLINE static void hash(T value, H& state) noexcept(NothrowHasher<H>) {
    write_usize(state, reinterpret_cast<usize>(value));
  }
};

template <>
struct Hash<Unit> {
  template <Hasher H>
  VORN_INLINE static void hash(Unit, H&) noexcept {}
};

template <>
struct Hash<str> {
  template <Hasher H>
  VORN_INLINE static void hash(str value, H& state) noexcept(NothrowHasher<H>) {
    state.write(Slice<const u8>(value.as_ptr(), value.len()));
    write_integer(state, u8{0xFF});
  }
};

template <class T>
  requires Hashable<std::remove_const_t<T>>
struct Hash<Slice<T>> {
  template <Hasher H>
  static void hash(Slice<T> value, H& state) noexcept(
      NothrowHasher<H> && noexcept(Hash<std::remove_const_t<T>>::hash(std::declval<const std::remove_const_t<T>&>(), state))) {
    using E = std::remove_const_t<T>;
    write_usize(state, value.len());
    if constexpr (Integer<E>) {
      state.write(Slice<const u8>(reinterpret_cast<const u8*>(value.as_ptr()), value.len() * sizeof(E)));
    } else {
      for (const E& element : value) Hash<E>::hash(element, state);
    }
  }
};

template <class T, usize N>
  requires Hashable<T>
struct Hash<T[N]> {
  template <Hasher H>
  static void hash(const T (&value)[N], H& state) noexcept(noexcept(Hash<Slice<const T>>::hash({}, state))) {
    Hash<Slice<const T>>::hash(Slice<const T>(value, N), state);
  }
};

template <class T>
  requires Hashable<T>
struct Hash<Option<T>> {
  template <Hasher H>
  static void hash(const Option<T>& value, H& state) noexcept(
      NothrowHasher<H> && noexcept(Hash<T>::hash(std::declval<const T&>(), state))) {
    write_usize(state, value.is_some() ? 1 : 0);
    if (value.is_some()) Hash<T>::hash(*value, state);
  }
};

// An optional reference hashes as the value it refers to would.
template <class T>
  requires Hashable<std::remove_const_t<T>>
struct Hash<Option<T&>> {
  template <Hasher H>
  static void hash(const Option<T&>& value, H& state) noexcept(
      NothrowHasher<H> && noexcept(Hash<std::remove_const_t<T>>::hash(std::declval<const T&>(), state))) {
    write_usize(state, value.is_some() ? 1 : 0);
    if (value.is_some()) Hash<std::remove_const_t<T>>::hash(*value, state);
  }
};

template <class A, class B>
  requires Hashable<A> && Hashable<B>
struct Hash<std::pair<A, B>> {
  template <Hasher H>
  static void hash(const std::pair<A, B>& value, H& state) noexcept(
      noexcept(Hash<A>::hash(value.first, state)) && noexcept(Hash<B>::hash(value.second, state))) {
    Hash<A>::hash(value.first, state);
    Hash<B>::hash(value.second, state);
  }
};

}  // namespace vesh::hash
