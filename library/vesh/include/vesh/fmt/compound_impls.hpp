// Debug of the compound vocabulary values, written with the builders:
// slices and arrays as lists, `Option` as "None" or "Some(..)", `Result` as
// "Ok(..)" or "Err(..)".
//
//   int xs[] = {1, 2};
//   format("{:?}"_f, vesh::Slice<int>(xs));        // "[1, 2]"
//   format("{:?}"_f, vesh::Some(3));               // "Some(3)"
//   format("{:?}"_f, vesh::Result<void, E>(Ok())); // "Ok(())"
//
// Each form exists only when the contents have Debug. The standard
// library's pairs, tuples and containers are in vesh/fmt/std_impls.hpp.
#pragma once

#include <type_traits>
#include <utility>

#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/result.hpp"
#include "vesh/slice.hpp"

namespace vesh::fmt {

template <class T>
  requires Implements<Debug, std::remove_const_t<T>>
struct Debug<Slice<T>> {
  static Result fmt(Slice<T> s, Formatter& f) { return f.debug_list().entries(s).finish(); }
};

// Character arrays keep their text form (vesh/fmt/impls.hpp).
template <class T, usize N>
  requires Implements<Debug, T>
struct Debug<T[N]> {
  static Result fmt(const T (&a)[N], Formatter& f) { return f.debug_list().entries(a).finish(); }
};

template <class T>
  requires Implements<Debug, std::remove_cvref_t<T>>
struct Debug<Option<T>> {
  static Result fmt(const Option<T>& o, Formatter& f) {
    if (o.is_none()) return f.write_str("None");
    return f.debug_tuple("Some").field(*o).finish();
  }
};

// A Result without a value shows its unit value: "Ok(())".
template <class T, class E>
  requires Implements<Debug, std::remove_cvref_t<std::conditional_t<std::is_void_v<T>, Unit, T>>> &&
           Implements<Debug, std::remove_cvref_t<E>>
struct Debug<result::Result<T, E>> {
  static Result fmt(const result::Result<T, E>& r, Formatter& f) {
    if (r.is_ok()) return f.debug_tuple("Ok").field(r.value_unchecked()).finish();
    return f.debug_tuple("Err").field(r.error_unchecked()).finish();
  }
};

}  // namespace vesh::fmt
