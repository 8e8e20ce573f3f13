// Display and Debug of standard-library types by their shape
// (vesh/fmt/detail/std_shapes.hpp); included by vesh/fmt/traits.hpp, so
// they need nothing from the user:
//
//   format("{}"_f, std::string("abc"));              // abc
//   format("{:?}"_f, std::vector<int>{1, 2});        // [1, 2]
//   format("{:?}"_f, std::map<int, char>{{1, 'a'}}); // {1: 'a'}
//   format("{:?}"_f, std::optional<int>{});          // None
//   format("{:?}"_f, std::tuple(1, "a"));            // (1, "a")
//   format("{:>6}|"_f, std::chrono::milliseconds(42));   //   42ms|
//   format("{:?}"_f, std::filesystem::path("/tmp"));  // "/tmp"
//
// Text and paths are bytes from outside: broken UTF-8 shows as U+FFFD in
// Display and as "\xNN" in Debug.
#pragma once

#include <type_traits>
#include <utility>

#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/detail/std_shapes.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/impls.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"
#include "vesh/str.hpp"

namespace vesh::fmt::std_shapes {

namespace detail {

template <class T>
Slice<const u8> bytes_of(const T& text) {
  return Slice<const u8>(reinterpret_cast<const u8*>(text.data()), static_cast<usize>(text.size()));
}

// The unit of a period, as the standard's own formatting names it: "ms",
// "min", or "[num/den]s" for a period without a name.
struct Suffix {
  char text[48]{};
  usize len = 0;
  constexpr void push(const char* s) {
    while (*s != '\0') text[len++] = *s++;
  }
  constexpr void push_number(i64 n) {
    char digits[20];
    usize count = 0;
    do {
      digits[count++] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n != 0);
    while (count > 0) text[len++] = digits[--count];
  }
  constexpr str as_str() const { return str(text, len); }
};

constexpr Suffix unit_suffix(i64 num, i64 den) {
  struct Named {
    i64 num, den;
    const char* name;
  };
  constexpr Named names[] = {
      {1, 1'000'000'000'000'000'000, "as"},
      {1, 1'000'000'000'000'000, "fs"},
      {1, 1'000'000'000'000, "ps"},
      {1, 1'000'000'000, "ns"},
      {1, 1'000'000, "\xC2\xB5s"},
      {1, 1'000, "ms"},
      {1, 100, "cs"},
      {1, 10, "ds"},
      {1, 1, "s"},
      {10, 1, "das"},
      {100, 1, "hs"},
      {1'000, 1, "ks"},
      {1'000'000, 1, "Ms"},
      {1'000'000'000, 1, "Gs"},
      {1'000'000'000'000, 1, "Ts"},
      {1'000'000'000'000'000, 1, "Ps"},
      {1'000'000'000'000'000'000, 1, "Es"},
      {60, 1, "min"},
      {3'600, 1, "h"},
      {86'400, 1, "d"},
  };
  Suffix out;
  for (const Named& n : names) {
    if (n.num == num && n.den == den) {
      out.push(n.name);
      return out;
    }
  }
  out.push("[");
  out.push_number(num);
  if (den != 1) {
    out.push("/");
    out.push_number(den);
  }
  out.push("]s");
  return out;
}

// A sink over a stack buffer that fails once the buffer is full.
struct StackText {
  char data[128];
  usize len = 0;
  Result write_str(str s) {
    if (s.len() > sizeof data - len) return Err(Error{});
    __builtin_memcpy(data + len, s.data(), s.len());
    len += s.len();
    return Ok();
  }
};

// The count with the placeholder's sign and precision, then the unit; a
// width pads the two together, as text.
template <template <class> class Trait, class T>
Result duration(const T& d, Formatter& f) {
  using Rep = typename T::rep;
  static constexpr Suffix suffix = unit_suffix(T::period::num, T::period::den);
  const Rep count = d.count();
  if (f.width().is_some()) {
    StackText text;
    Formatter inner = f.wrap_buf(WriteRef(text));
    inner.set_width(None);
    if (Trait<Rep>::fmt(count, inner).is_ok() && text.write_str(suffix.as_str()).is_ok()) {
      // The precision has been spent on the count; as text it would cut.
      Option<usize> precision = f.precision();
      f.set_precision(None);
      Result result = f.pad(str(text.data, text.len));
      f.set_precision(precision);
      return result;
    }
    // Too long to pad (a huge floating count): written as it comes.
    Option<usize> width = f.width();
    f.set_width(None);
    Result result = Trait<Rep>::fmt(count, f);
    f.set_width(width);
    if (result.is_err()) return result;
    return f.write_str(suffix.as_str());
  }
  if (Trait<Rep>::fmt(count, f).is_err()) return Err(Error{});
  return f.write_str(suffix.as_str());
}

template <class T, usize... I>
Result tuple(const T& t, Formatter& f, std::index_sequence<I...>) {
  // get<I> is found by argument-dependent lookup, so std::tuple's own is
  // used without this header including <tuple>.
  using std::get;
  builders::DebugTuple b = f.debug_tuple("");
  (b.field(get<I>(t)), ...);
  return b.finish();
}

}  // namespace detail

template <Text T>
Result display(const T& text, Formatter& f) {
  return f.pad_lossy(detail::bytes_of(text));
}
template <Path T>
Result display(const T& path, Formatter& f) {
  return f.pad_lossy(detail::bytes_of(path.native()));
}
template <Duration T>
Result display(const T& duration, Formatter& f) {
  return detail::duration<Display>(duration, f);
}

template <Text T>
Result debug(const T& text, Formatter& f) {
  return debug_lossy(detail::bytes_of(text), f);
}
template <Path T>
Result debug(const T& path, Formatter& f) {
  return debug_lossy(detail::bytes_of(path.native()), f);
}
template <Duration T>
Result debug(const T& duration, Formatter& f) {
  return detail::duration<Debug>(duration, f);
}
template <DebugOptional T>
Result debug(const T& optional, Formatter& f) {
  if (!optional.has_value()) return f.write_str("None");
  return f.debug_tuple("Some").field(*optional).finish();
}
template <DebugTuple T>
Result debug(const T& tuple, Formatter& f) {
  constexpr usize n = std::tuple_size<T>::value;
  // The empty tuple is the unit value.
  if constexpr (n == 0)
    return f.pad("()");
  else
    return detail::tuple(tuple, f, std::make_index_sequence<n>());
}
template <DebugList T>
Result debug(const T& range, Formatter& f) {
  builders::DebugList list = f.debug_list();
  for (const element_t<T>& item : range) list.entry(item);
  return list.finish();
}
template <DebugSet T>
Result debug(const T& range, Formatter& f) {
  builders::DebugSet set = f.debug_set();
  for (const typename T::key_type& item : range) set.entry(item);
  return set.finish();
}
template <DebugMap T>
Result debug(const T& range, Formatter& f) {
  builders::DebugMap map = f.debug_map();
  for (const auto& item : range) map.entry(item.first, item.second);
  return map.finish();
}

}  // namespace vesh::fmt::std_shapes
