// `Less`: the ordered map's default order, `a < b`, for any two types that
// compare with `<`.
//
//   pilv::collections::btree::Less less;
//   less(1, 2);                                  // true
//   less(pilv::String("b"), vesh::str("a"));     // false: text orders byte-wise
//   less(vesh::u64{1}, -1);                      // false: integers by value
//
// It is transparent (`is_transparent`), so a map keyed by `String` is
// searched by a `str` without making a String. Integers of different
// signedness compare by their values (std::cmp_less), not by the C++
// conversion that would make -1 larger than every u64; pointers compare by
// address, which orders pointers to different objects too.
#pragma once

#include <concepts>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace pilv::collections::btree {

namespace detail {

// The integer types std::cmp_less takes: not bool, not the character types.
template <class T>
concept PlainInteger =
    std::is_integral_v<T> && !std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, wchar_t> &&
    !std::same_as<T, char8_t> && !std::same_as<T, char16_t> && !std::same_as<T, char32_t>;

}  // namespace detail

struct Less {
  using is_transparent = void;

  template <class A, class B>
    requires requires(const A& a, const B& b) {
      { a < b } -> std::convertible_to<bool>;
    }
  constexpr bool operator()(const A& a, const B& b) const {
    if constexpr (detail::PlainInteger<A> && detail::PlainInteger<B>) {
      return std::cmp_less(a, b);
    } else if constexpr (std::is_pointer_v<A> && std::is_pointer_v<B>) {
      // `<` orders only pointers into one object; addresses order all.
      return reinterpret_cast<std::uintptr_t>(a) < reinterpret_cast<std::uintptr_t>(b);
    } else {
      return static_cast<bool>(a < b);
    }
  }
};

}  // namespace pilv::collections::btree
