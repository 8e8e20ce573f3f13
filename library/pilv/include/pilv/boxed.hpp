// `Box<T>`: one T owned on the heap.
//
//   pilv::Box<int> b(5);                        // Box::new: moves the value in
//   auto p = pilv::Box<Point>::make(1, 2);      // constructs in place
//   *b += 1;
//   int* raw = pilv::Box<int>::into_raw(std::move(b));   // the caller owns it now
//   pilv::Box<int> back = pilv::Box<int>::from_raw(raw);
//
// A box is move-only; a moved-from box holds nothing and may only be
// destroyed or assigned to. Its block comes from the global allocator; an
// empty type takes no memory and lives at the dangling address
// `alignof(T)`. Display and Debug are those of T.
#pragma once

#include <new>
#include <type_traits>
#include <utility>

#include "pilv/alloc/global.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/error.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str_/core.hpp"

namespace pilv::boxed {

// `Box<T[]>` (pilv/boxed/boxed_slice.hpp) owns a run of elements and
// `Box<vesh::str>` (pilv/boxed/boxed_str.hpp) owned text.
template <class T>
class Box {
  static_assert(!std::is_array_v<T> && !std::is_reference_v<T>, "Box holds one object");

 public:
  explicit Box(T value) : ptr_(nullptr) { emplace(std::move(value)); }
  template <class... A>
  static Box make(A&&... args) {
    Box b;
    b.emplace(std::forward<A>(args)...);
    return b;
  }

  Box(Box&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  // `other` may live inside the value this box lets go of
  // (`head = std::move(head->next)`), so it is emptied before that value dies.
  Box& operator=(Box&& other) noexcept {
    if (this != &other) {
      Box old;
      old.ptr_ = std::exchange(ptr_, std::exchange(other.ptr_, nullptr));
    }
    return *this;
  }
  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;
  // Never throws and never asks T (which may be incomplete here: a list node
  // holding a Box of the next node); a panic escaping the value's destructor
  // ends the process through std::terminate.
  ~Box() { release(); }

  // A new box holding a copy of the value.
  Box clone() const { return Box(T(*ptr_)); }

  T* get() const { return ptr_; }
  T& operator*() const { return *ptr_; }
  T* operator->() const { return ptr_; }

  // Gives up ownership: the caller destroys the value and frees the block,
  // as a rule by handing the pointer back to `from_raw`.
  static T* into_raw(Box b) { return std::exchange(b.ptr_, nullptr); }
  // Takes over a pointer from `into_raw`.
  static Box from_raw(T* ptr) {
    Box b;
    b.ptr_ = ptr;
    return b;
  }

  vesh::fmt::Result display(vesh::fmt::Formatter& f) const
    requires vesh::fmt::Implements<vesh::fmt::Display, T>
  {
    return vesh::fmt::Display<T>::fmt(*ptr_, f);
  }
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const
    requires vesh::fmt::Implements<vesh::fmt::Debug, T>
  {
    return vesh::fmt::Debug<T>::fmt(*ptr_, f);
  }

 private:
  Box() : ptr_(nullptr) {}

  static constexpr bool kSized = !std::is_empty_v<T>;
  static alloc::Layout layout() { return alloc::Layout::new_<T>(); }

  template <class... A>
  void emplace(A&&... args) {
    if constexpr (kSized) {
      vesh::u8* p = alloc::alloc(layout());
      if (VORN_UNLIKELY(p == nullptr)) alloc::handle_alloc_error(layout());
      // A constructor that panics must not leak the block.
      struct Free {
        vesh::u8* p;
        ~Free() {
          if (p != nullptr) alloc::dealloc(p, layout());
        }
      } guard{p};
      ptr_ = new (p) T(std::forward<A>(args)...);
      guard.p = nullptr;
    } else {
      ptr_ = new (layout().dangling()) T(std::forward<A>(args)...);
    }
  }

  void release() {
    T* p = std::exchange(ptr_, nullptr);
    if (p == nullptr) return;
    if constexpr (kSized) {
      // The block is freed even when the destructor panics.
      struct Free {
        vesh::u8* p;
        ~Free() { alloc::dealloc(p, layout()); }
      } guard{reinterpret_cast<vesh::u8*>(p)};
      p->~T();
    } else {
      p->~T();
    }
  }

  T* ptr_;
};

// Boxed text and boxed slices are their own specialisations
// (pilv/boxed/boxed_str.hpp, pilv/boxed/boxed_slice.hpp). Declaring them here
// keeps the general box from ever being made for those types.
template <>
class Box<vesh::str>;
template <class T>
class Box<T[]>;

}  // namespace pilv::boxed

namespace pilv {
using boxed::Box;
}  // namespace pilv
