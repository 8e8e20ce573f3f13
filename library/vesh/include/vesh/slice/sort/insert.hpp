// The insertion steps both sorts are built on: `insert_head` puts the first
// element into the sorted rest, `insertion_sort` sorts a short run with it.
//
//   int v[] = {3, 1, 2};
//   auto less = [](const int& a, const int& b) { return a < b; };
//   vesh::slice::sort::insert_head(v, 3, less);   // 1 2 3
//
// `less` is a "less than" predicate over const references. An element is
// taken out into a `Hole` while the others shift (moved as
// vesh/slice/sort/element.hpp says); the hole is filled again when it ends,
// also while a panic or exception from `less` unwinds, so the slice always
// holds every element exactly once. Every loop is bounded
// by the slice, whatever `less` answers.
#pragma once

#include <type_traits>
#include <utility>

#include "vesh/config.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice/sort/element.hpp"

namespace vesh::slice::sort {

// An element taken out of the slice and the slot it goes back to; the
// slot is filled when the hole ends.
template <class T>
struct Hole {
  Held<T> held;
  T* dest;
  explicit Hole(T* slot) : held(slot), dest(slot) {}
  Hole(const Hole&) = delete;
  Hole& operator=(const Hole&) = delete;
  ~Hole() { held.put(dest); }
};

// Inserts v[0] into the sorted v[1..len].
template <class T, class Less>
VORN_INLINE void insert_head(T* v, usize len, Less& less) {
  if (len < 2 || !less(static_cast<const T&>(v[1]), static_cast<const T&>(v[0]))) return;
  Hole<T> hole(v);
  move_into(v, v + 1);
  hole.dest = v + 1;
  for (usize i = 2; i < len; ++i) {
    if (!less(static_cast<const T&>(v[i]), hole.held.get())) break;
    move_into(v + i - 1, v + i);
    hole.dest = v + i;
  }
}

// Sorts v[0..len] by inserting each element, from the back, into the
// sorted tail after it. Stable.
template <class T, class Less>
void insertion_sort(T* v, usize len, Less& less) {
  for (usize i = len < 2 ? 0 : len - 1; i-- > 0;) insert_head(v + i, len - i, less);
}

}  // namespace vesh::slice::sort
