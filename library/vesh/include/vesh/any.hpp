// Type-erased values: `TypeId`, the type table `AnyVTable`, the owned box in
// raw parts `RawBox` and the borrowed `AnyRef`.
//
// A panic payload travels through the unwinder as a data pointer and a type
// table, so code that never saw its type can still destroy it, free it and
// ask what it is:
//
//   vesh::any::RawBox payload = ...;              // e.g. from __vorn_panic_cleanup
//   if (payload.is<vesh::str>()) { const vesh::str& s = *payload.downcast<vesh::str>(); ... }
//   payload.vtable->drop_in_place(payload.data);  // then free the storage if size != 0
//
// A type without state (`std::is_empty_v<T>`) has size 0 in its table: its
// box owns no storage and its data pointer is its alignment, never freed.
#pragma once

#include <type_traits>

#include "vesh/config.hpp"
#include "vesh/primitives.hpp"

namespace vesh::any {

// Identifies a type. The id is a hash of the compiler's own spelling of the
// type, not the address of some per-type object: hidden symbols give every
// module its own copy of such an object, while the spelling is the same in
// the program and in the shared object (when one compiler built both).
struct TypeId {
  u64 t;

  template <class T>
  static constexpr TypeId of();

  friend constexpr bool operator==(TypeId, TypeId) = default;
};

namespace detail {

template <class T>
constexpr u64 type_hash() {
  // FNV-1a over the signature, which spells out T.
  u64 h = 0xcbf29ce484222325;
  for (const char* s = __PRETTY_FUNCTION__; *s != '\0'; ++s) {
    h ^= static_cast<u8>(*s);
    h *= 0x100000001b3;
  }
  return h;
}

}  // namespace detail

template <class T>
constexpr TypeId TypeId::of() {
  return TypeId{detail::type_hash<std::remove_cv_t<T>>()};
}

// The type table of an erased value, in this order: destructor, size,
// alignment, type id.
struct AnyVTable {
  void (*drop_in_place)(void* data);
  usize size;
  usize align;
  TypeId type_id;

  template <class T>
  static constexpr const AnyVTable* of();
};

namespace detail {

template <class T>
struct AnyVTableFor {
  static void drop_in_place(void* data) { static_cast<T*>(data)->~T(); }
  static constexpr AnyVTable table{&drop_in_place, std::is_empty_v<T> ? 0 : sizeof(T), alignof(T),
                                   TypeId::of<T>()};
};

}  // namespace detail

template <class T>
constexpr const AnyVTable* AnyVTable::of() {
  return &detail::AnyVTableFor<std::remove_cv_t<T>>::table;
}

// A borrowed erased value.
struct AnyRef {
  const void* data;
  const AnyVTable* vtable;

  template <class T>
  bool is() const {
    return vtable->type_id == TypeId::of<T>();
  }
  // The value as a T, or null when it is something else.
  template <class T>
  const T* downcast() const {
    return is<T>() ? static_cast<const T*>(data) : nullptr;
  }
};

// An owned erased value in raw parts: whoever holds it must destroy the value
// (`drop_in_place`) and free its storage (size and alignment from the table;
// nothing to free when the size is 0). It is a plain pair so that it crosses
// C entry points in two registers.
struct RawBox {
  void* data;
  const AnyVTable* vtable;

  template <class T>
  bool is() const {
    return vtable->type_id == TypeId::of<T>();
  }
  template <class T>
  T* downcast() const {
    return is<T>() ? static_cast<T*>(data) : nullptr;
  }
  AnyRef as_ref() const { return AnyRef{data, vtable}; }
};

}  // namespace vesh::any
