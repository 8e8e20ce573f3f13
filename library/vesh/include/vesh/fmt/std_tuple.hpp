// Debug of std::tuple as a plain tuple: "(1, "a")", one element "(1,)", no
// elements "()".
//
// Opt-in, because it brings in <tuple>, which the rest of the library does
// without:
//
//   #include "vesh/fmt/std_tuple.hpp"
//   format("{:?}"_f, std::tuple(1, true));   // "(1, true)"
//
// std::pair needs nothing extra (vesh/fmt/compound_impls.hpp).
#pragma once

#include <tuple>
#include <type_traits>

#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/traits.hpp"

namespace vesh::fmt {

template <class... T>
  requires(Implements<Debug, std::remove_cvref_t<T>> && ...)
struct Debug<std::tuple<T...>> {
  static Result fmt(const std::tuple<T...>& t, Formatter& f) {
    if constexpr (sizeof...(T) == 0) {
      // The empty tuple is the unit value.
      return f.pad("()");
    } else {
      builders::DebugTuple b = f.debug_tuple("");
      std::apply([&b](const auto&... element) { (b.field(element), ...); }, t);
      return b.finish();
    }
  }
};

}  // namespace vesh::fmt
