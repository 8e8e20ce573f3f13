// Display and Debug of the simplest values: str, bool, characters, `()`,
// `fmt::Error`, `Alignment`, C strings and raw pointers.
//
// Integers are in vesh/fmt/num.hpp; structured values use the builders of
// vesh/fmt/builders.hpp.
#pragma once

#include <type_traits>

#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str.hpp"

namespace vesh::fmt {

// Debug of text: quoted and escaped.
VORN_EXPORT Result debug_str(str s, Formatter& f);
// Debug of bytes of outside origin, which are never trusted to be UTF-8:
// quoted like text, each byte of a broken sequence as "\xNN".
VORN_EXPORT Result debug_lossy(Slice<const u8> bytes, Formatter& f);
// Debug of a character: single-quoted and escaped.
VORN_EXPORT Result debug_char(char32_t c, Formatter& f);
// Display of a character: padded only when a width or precision is set.
VORN_EXPORT Result display_char(char32_t c, Formatter& f);
// The pointer format: "0x" and the address in lowercase hexadecimal.
VORN_EXPORT Result pointer_fmt_inner(usize address, Formatter& f);

template <>
struct Display<str> {
  VORN_INLINE static Result fmt(str s, Formatter& f) { return f.pad(s); }
};
template <>
struct Debug<str> {
  static Result fmt(str s, Formatter& f) { return debug_str(s, f); }
};

template <>
struct Display<bool> {
  static Result fmt(bool b, Formatter& f) { return f.pad(b ? "true" : "false"); }
};
template <>
struct Debug<bool> : Display<bool> {};

template <>
struct Display<char32_t> {
  static Result fmt(char32_t c, Formatter& f) { return display_char(c, f); }
};
template <>
struct Debug<char32_t> {
  static Result fmt(char32_t c, Formatter& f) { return debug_char(c, f); }
};

// A `char32_t` that is no scalar value (a surrogate, or above U+10FFFF)
// formats as U+FFFD, so formatted text is always UTF-8.
//
// A plain `char` is a character when it is ASCII; other bytes are not
// characters by themselves and format as U+FFFD.
template <>
struct Display<char> {
  static Result fmt(char c, Formatter& f) { return display_char(as_char(c), f); }
  static constexpr char32_t as_char(char c) {
    return static_cast<unsigned char>(c) < 0x80 ? char32_t(static_cast<unsigned char>(c)) : U'\uFFFD';
  }
};
template <>
struct Debug<char> {
  static Result fmt(char c, Formatter& f) { return debug_char(Display<char>::as_char(c), f); }
};

template <>
struct Debug<Unit> {
  static Result fmt(Unit, Formatter& f) { return f.pad("()"); }
};

template <>
struct Display<Error> {
  static Result fmt(Error, Formatter& f) { return f.pad("an error occurred when formatting an argument"); }
};
template <>
struct Debug<Error> {
  static Result fmt(Error, Formatter& f) { return f.write_str("Error"); }
};

template <>
struct Debug<Alignment> {
  static Result fmt(Alignment a, Formatter& f) {
    return f.write_str(a == Alignment::Left ? "Left" : a == Alignment::Right ? "Right" : "Center");
  }
};

// C strings and character arrays format as the text up to the first NUL
// (an array without one, as all of its bytes). Their bytes come from
// outside, so they are decoded, never trusted: a broken sequence shows as
// U+FFFD in Display and as "\xNN" escapes in Debug.
namespace detail {
// clang++ has no __builtin_strnlen.
constexpr usize array_text_len(const char* s, usize n) {
  usize i = 0;
  while (i < n && s[i] != '\0') ++i;
  return i;
}
inline Slice<const u8> c_string_bytes(const char* s) {
  if (s == nullptr) return Slice<const u8>(reinterpret_cast<const u8*>("(null)"), 6);
  return Slice<const u8>(reinterpret_cast<const u8*>(s), __builtin_strlen(s));
}
template <usize N>
Slice<const u8> array_bytes(const char (&s)[N]) {
  return Slice<const u8>(reinterpret_cast<const u8*>(s), array_text_len(s, N));
}
}  // namespace detail
template <>
struct Display<const char*> {
  static Result fmt(const char* s, Formatter& f) { return f.pad_lossy(detail::c_string_bytes(s)); }
};
template <>
struct Debug<const char*> {
  static Result fmt(const char* s, Formatter& f) { return debug_lossy(detail::c_string_bytes(s), f); }
};
template <>
struct Display<char*> : Display<const char*> {};
template <>
struct Debug<char*> : Debug<const char*> {};
template <usize N>
struct Display<char[N]> {
  static Result fmt(const char (&s)[N], Formatter& f) { return f.pad_lossy(detail::array_bytes(s)); }
};
template <usize N>
struct Debug<char[N]> {
  static Result fmt(const char (&s)[N], Formatter& f) { return debug_lossy(detail::array_bytes(s), f); }
};

// Raw pointers: the pointer format, also for Debug.
template <class T>
struct Pointer<T*> {
  static Result fmt(T* p, Formatter& f) { return pointer_fmt_inner(reinterpret_cast<usize>(p), f); }
};
template <class T>
  requires(!std::is_same_v<std::remove_cv_t<T>, char>)
struct Debug<T*> : Pointer<T*> {};
template <class R, class... A>
struct Pointer<R (*)(A...)> {
  static Result fmt(R (*p)(A...), Formatter& f) { return pointer_fmt_inner(reinterpret_cast<usize>(p), f); }
};
template <class R, class... A>
struct Debug<R (*)(A...)> : Pointer<R (*)(A...)> {};
template <>
struct Debug<std::nullptr_t> {
  static Result fmt(std::nullptr_t, Formatter& f) { return pointer_fmt_inner(0, f); }
};

// A request formats by running the driver on the outer sink; the outer
// options are not passed on.
template <>
struct Display<Arguments> {
  static Result fmt(const Arguments& args, Formatter& f) { return write(f.buf(), args); }
};
template <>
struct Debug<Arguments> : Display<Arguments> {};

}  // namespace vesh::fmt
