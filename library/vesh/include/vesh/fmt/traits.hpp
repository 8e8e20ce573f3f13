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
//
// Types of the standard library format without any of this where the
// meaning is plain: std::string, std::string_view and std::filesystem::path
// as text (Display and Debug), std::chrono::duration as its count and unit
// ("42ms", both), and in Debug std::optional as "Some(..)" or "None",
// std::pair and std::tuple as tuples, and ranges (std::vector, std::span,
// std::array, std::list, ...) as lists, std::set as a set and std::map as a
// map. Text from outside is never trusted to be UTF-8: a broken sequence
// shows as U+FFFD (Display) or as "\xNN" (Debug).
#pragma once

#include <concepts>
#include <type_traits>
#include <utility>

#include "vesh/config.hpp"
#include "vesh/fmt/arguments.hpp"
#include "vesh/fmt/detail/std_shapes.hpp"
#include "vesh/fmt/error.hpp"
#include "vesh/fmt/formatter.hpp"

namespace vesh::fmt {

template <template <class> class Trait, class T>
concept Implements = requires(const T& value, Formatter& f) {
  { Trait<T>::fmt(value, f) } -> std::same_as<Result>;
};

// The formatting of standard-library types by their shape, for types that
// have neither a formatting member nor a specialisation; defined in
// vesh/fmt/std_impls.hpp.
namespace std_shapes {

template <class T, usize... I>
constexpr bool elements_have_debug(std::index_sequence<I...>) {
  return (Implements<Debug, std::remove_cvref_t<std::tuple_element_t<I, T>>> && ...);
}
template <class T>
concept DebugTuple = TupleLike<T> && elements_have_debug<T>(std::make_index_sequence<std::tuple_size<T>::value>());
template <class T>
concept DebugOptional = Optional<T> && Implements<Debug, std::remove_cvref_t<typename T::value_type>>;
// What a range holds is checked last: a path is a range of paths.
template <class T>
concept DebugList =
    Iterable<T> && !Text<T> && !Path<T> && !MapRange<T> && !SetRange<T> && Implements<Debug, element_t<T>>;
template <class T>
concept DebugSet = Iterable<T> && SetRange<T> && Implements<Debug, typename T::key_type>;
template <class T>
concept DebugMap = Iterable<T> && MapRange<T> && Implements<Debug, typename T::key_type> &&
                   Implements<Debug, typename T::mapped_type>;
template <class T>
concept DebugShape = Text<T> || Path<T> || Duration<T> || DebugOptional<T> || DebugTuple<T> || DebugList<T> ||
                     DebugSet<T> || DebugMap<T>;

template <Text T>
Result display(const T& text, Formatter& f);
template <Path T>
Result display(const T& path, Formatter& f);
template <Duration T>
Result display(const T& duration, Formatter& f);

template <Text T>
Result debug(const T& text, Formatter& f);
template <Path T>
Result debug(const T& path, Formatter& f);
template <Duration T>
Result debug(const T& duration, Formatter& f);
template <DebugOptional T>
Result debug(const T& optional, Formatter& f);
template <DebugTuple T>
Result debug(const T& tuple, Formatter& f);
template <DebugList T>
Result debug(const T& range, Formatter& f);
template <DebugSet T>
Result debug(const T& range, Formatter& f);
template <DebugMap T>
Result debug(const T& range, Formatter& f);

}  // namespace std_shapes

namespace detail {
template <class T>
concept HasDisplay = requires(const T& v, Formatter& g) {
  { v.display(g) } -> std::same_as<Result>;
};
template <class T>
concept HasDebug = requires(const T& v, Formatter& g) {
  { v.debug(g) } -> std::same_as<Result>;
};
}  // namespace detail

template <class T>
struct Display {
  static Result fmt(const T& value, Formatter& f)
    requires detail::HasDisplay<T>
  {
    return value.display(f);
  }
  static Result fmt(const T& value, Formatter& f)
    requires(!detail::HasDisplay<T> && std_shapes::DisplayShape<T>)
  {
    return std_shapes::display(value, f);
  }
};

template <class T>
struct Debug {
  static Result fmt(const T& value, Formatter& f)
    requires detail::HasDebug<T>
  {
    return value.debug(f);
  }
  static Result fmt(const T& value, Formatter& f)
    requires(!detail::HasDebug<T> && std_shapes::DebugShape<T>)
  {
    return std_shapes::debug(value, f);
  }
};

#define VORN_FMT_TRAIT(Trait, member)               \
  template <class T>                                \
  struct Trait {                                    \
    static Result fmt(const T& value, Formatter& f) \
      requires requires(const T& v, Formatter& g) { \
        { v.member(g) } -> std::same_as<Result>;    \
      }                                             \
    {                                               \
      return value.member(f);                       \
    }                                               \
  };

VORN_FMT_TRAIT(Binary, binary)
VORN_FMT_TRAIT(Octal, octal)
VORN_FMT_TRAIT(LowerHex, lower_hex)
VORN_FMT_TRAIT(UpperHex, upper_hex)
VORN_FMT_TRAIT(LowerExp, lower_exp)
VORN_FMT_TRAIT(UpperExp, upper_exp)
VORN_FMT_TRAIT(Pointer, pointer)

#undef VORN_FMT_TRAIT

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
