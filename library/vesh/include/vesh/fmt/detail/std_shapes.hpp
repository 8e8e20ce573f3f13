// The shapes of standard-library types that format without any code of the
// user's: text (std::string, std::string_view), paths
// (std::filesystem::path), optional values (std::optional), durations
// (std::chrono::duration), tuple-like values (std::pair, std::tuple) and
// ranges (std::vector, std::span, std::array, std::map, std::set, ...).
//
// The types are recognised by their members, not by name, so no standard
// header is included here: a program that holds a std::vector has included
// <vector> already. The trait templates (vesh/fmt/traits.hpp) fall back to
// these shapes only for a type that has no formatting member and no
// specialisation of its own; the formatting itself is in
// vesh/fmt/std_impls.hpp.
#pragma once

#include <concepts>
#include <type_traits>
#include <utility>

#include "vesh/primitives.hpp"
#include "vesh/str_/core.hpp"

namespace vesh::fmt {
template <class T>
struct Display;
template <class T>
struct Debug;
class Formatter;
}  // namespace vesh::fmt

namespace vesh::fmt::std_shapes {

// Text of the standard library (std::string, std::string_view), the shape
// that converts to `str`.
template <class T>
concept Text = str_::StdText<T>;

// A path: platform text behind `native()`, as std::filesystem::path has.
template <class T>
concept Path = requires(const T& t) {
  typename T::string_type;
  T::preferred_separator;
  { t.native() } -> std::same_as<const typename T::string_type&>;
  requires Text<typename T::string_type>;
};

template <class T>
concept Iterable = requires(const T& t) {
  t.begin();
  t.end();
};

// A value that may be absent, as std::optional.
template <class T>
concept Optional = !Iterable<T> && requires(const T& t) {
  typename T::value_type;
  { t.has_value() } -> std::same_as<bool>;
  { *t } -> std::convertible_to<const typename T::value_type&>;
};

// A count of ticks of a period, as std::chrono::duration.
template <class T>
concept Duration = requires(const T& t) {
  typename T::rep;
  typename T::period;
  requires std::is_arithmetic_v<typename T::rep>;
  { T::period::num } -> std::convertible_to<i64>;
  { T::period::den } -> std::convertible_to<i64>;
  { t.count() } -> std::same_as<typename T::rep>;
};

// A fixed number of elements reached with get<I>, as std::pair and
// std::tuple. std::array is one too, but as a range it formats as a list.
template <class T>
concept TupleLike = !Iterable<T> && requires { std::tuple_size<T>::value; };

// What a range holds: its value type where it names one (so a
// std::vector<bool> shows bools, not its bit references).
template <class T>
struct element {
  using type = std::remove_cvref_t<decltype(*std::declval<const T&>().begin())>;
};
template <class T>
  requires requires { typename T::value_type; }
struct element<T> {
  using type = typename T::value_type;
};
template <class T>
using element_t = typename element<T>::type;

template <class T>
concept MapRange = requires {
  typename T::key_type;
  typename T::mapped_type;
};
template <class T>
concept SetRange = !MapRange<T> && requires { typename T::key_type; };

// The Display forms: text, paths and durations.
template <class T>
concept DisplayShape = Text<T> || Path<T> || Duration<T>;

}  // namespace vesh::fmt::std_shapes
