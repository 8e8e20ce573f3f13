// The formatting traits: Display, Debug, Binary, Octal, LowerHex, UpperHex,
// LowerExp, UpperExp and Pointer.
//
// A type implements a trait with a member function named after it
// (`display`, `debug`, `binary`, `octal`, `lower_hex`, `upper_hex`,
// `lower_exp`, `upper_exp`, `pointer`):
//
//   struct Celsius {
//     double degrees;
//     vesh::fmt::Result display(vesh::fmt::Formatter& f) const { ... }
//   };
//
// or, for a type it cannot change, by specialising the trait template:
//
//   template <> struct vesh::fmt::Display<Other> {
//     static vesh::fmt::Result fmt(const Other& v, vesh::fmt::Formatter& f);
//   };
//
// `Implements<Display, T>` tells whether T has the trait.
#pragma once

#include <concepts>
#include <type_traits>

#include "vesh/config.hpp"
#include "vesh/fmt/arguments.hpp"
#include "vesh/fmt/error.hpp"
#include "vesh/fmt/formatter.hpp"

namespace vesh::fmt {

#define VORN_FMT_TRAIT(Trait, member)                                                  \
  template <class T>                                                                   \
  struct Trait {                                                                       \
    static Result fmt(const T& value, Formatter& f)                                    \
      requires requires(const T& v, Formatter& g) {                                    \
        { v.member(g) } -> std::same_as<Result>;                                       \
      }                                                                                \
    {                                                                                  \
      return value.member(f);                                                          \
    }                                                                                  \
  };

VORN_FMT_TRAIT(Display, display)
VORN_FMT_TRAIT(Debug, debug)
VORN_FMT_TRAIT(Binary, binary)
VORN_FMT_TRAIT(Octal, octal)
VORN_FMT_TRAIT(LowerHex, lower_hex)
VORN_FMT_TRAIT(UpperHex, upper_hex)
VORN_FMT_TRAIT(LowerExp, lower_exp)
VORN_FMT_TRAIT(UpperExp, upper_exp)
VORN_FMT_TRAIT(Pointer, pointer)

#undef VORN_FMT_TRAIT

template <template <class> class Trait, class T>
concept Implements = requires(const T& value, Formatter& f) {
  { Trait<T>::fmt(value, f) } -> std::same_as<Result>;
};

// The type-erased formatting function of trait `Trait` for T, as an
// `ArgumentV1` stores it.
template <template <class> class Trait, class T>
Result erased(const void* value, Formatter& f) {
  return Trait<T>::fmt(*static_cast<const T*>(value), f);
}

// `value` paired with its formatting function of trait `Trait`.
template <template <class> class Trait, class T>
constexpr ArgumentV1 argument(const T& value) {
  return ArgumentV1::new_(&value, &erased<Trait, T>);
}

// Formats `value` by trait `Trait` with formatter `f`.
template <template <class> class Trait, class T>
Result format_with(const T& value, Formatter& f) {
  return Trait<T>::fmt(value, f);
}

}  // namespace vesh::fmt

#include "vesh/fmt/impls.hpp"
#include "vesh/fmt/builders.hpp"
