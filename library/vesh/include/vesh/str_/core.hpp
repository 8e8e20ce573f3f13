// The `str` type alone: borrowed UTF-8, a pointer and a byte length.
//
// Headers below the text module (the panic location, the panic entry points)
// need the type but cannot include the text operations, which panic and
// return options themselves. They include this header; everyone else
// includes "vesh/str.hpp", which adds the definitions of the operations
// declared here:
//
//   #include "vesh/str.hpp"
//   vesh::str s = "héllo";
//   s.len();                  // 6 (bytes)
//   s.slice(0, 3);            // "hé"
//   s.find('l');              // Some(3)
//   for (char32_t c : s.chars()) { ... }
#pragma once

#include <compare>
#include <concepts>
#include <type_traits>
#include <utility>

#include "vesh/config.hpp"
#include "vesh/primitives.hpp"

namespace vesh::option {
template <class T>
class Option;
}  // namespace vesh::option
namespace vesh::panic {
class Location;
}  // namespace vesh::panic
namespace vesh::slice {
template <class T>
class Slice;
}  // namespace vesh::slice

namespace vesh::str_ {

// Text of the standard library: chars with a traits type, as std::string
// and std::string_view have. Recognised by shape, so that no standard
// header is needed here.
template <class S>
concept StdText = requires(const S& s) {
  typename S::traits_type;
  requires std::is_same_v<typename S::value_type, char>;
  { s.data() } -> std::same_as<const char*>;
  { s.size() } -> std::convertible_to<usize>;
};
// A view of such text (std::string_view): a borrow itself, so one taken
// from a temporary still points at live text.
template <class S>
concept StdTextView = StdText<S> && std::is_trivially_copyable_v<S>;

class Chars;
class CharIndices;
class Bytes;
class EncodeUtf16;
class Lines;
class SplitWhitespace;
}  // namespace vesh::str_

namespace vesh::str_::pattern {

template <class P>
concept NotPlainChar = !std::is_same_v<P, char>;

// Not constexpr on purpose: a constant non-ASCII char pattern reaches it
// while compiling, and the compiler's message names it.
inline void a_char_pattern_must_be_ascii_use_char32_t_for_a_character() {}
// The panic of a char variable used as a pattern that is not ASCII.
[[noreturn]] VORN_EXPORT VORN_COLD void non_ascii_char_pattern(char c, panic::Location loc);

// A plain `char` used as a search pattern. A byte of 0x80 or above is no
// character by itself (it is part of one in UTF-8, or of another encoding),
// so it is refused rather than searched for as something else: a constant
// while compiling, a variable when the call runs, at the caller's location.
class CharPattern {
 public:
  template <class C>
    requires std::is_same_v<C, char>
  consteval CharPattern(C&& c) : c_(c) {
    if (static_cast<u8>(c) >= 0x80) a_char_pattern_must_be_ascii_use_char32_t_for_a_character();
  }
  template <class C, class L = panic::Location>
    requires std::is_same_v<std::remove_cvref_t<C>, char> && std::is_lvalue_reference_v<C> &&
             std::is_same_v<L, panic::Location>
  CharPattern(C&& c, L loc = L::caller()) : c_(c) {
    if (VORN_UNLIKELY(static_cast<u8>(c) >= 0x80)) non_ascii_char_pattern(c, loc);
  }

  constexpr char32_t as_char() const { return char32_t(static_cast<u8>(c_)); }

 private:
  char c_;
};

}  // namespace vesh::str_::pattern

namespace vesh {

class str {
 public:
  constexpr str() : ptr_(""), len_(0) {}
  // From a NUL-terminated C string (a string literal as a rule); the
  // terminator is not part of the text. The caller guarantees UTF-8.
  constexpr str(const char* text) : ptr_(text), len_(__builtin_strlen(text)) {}
  // From bytes the caller guarantees to be UTF-8.
  constexpr str(const char* text, usize len) : ptr_(text), len_(len) {}

  // From std::string or std::string_view, implicitly, as they convert to
  // each other. Their bytes come from outside, so they are checked: text
  // that is not UTF-8 panics with the error and the caller's location
  // (`from_utf8` is the form that answers a Result). A temporary
  // std::string would die under the view, so it does not convert.
  template <class S, class L = panic::Location>
    requires str_::StdText<std::remove_cvref_t<S>> && std::is_same_v<L, panic::Location> &&
             (std::is_lvalue_reference_v<S> || str_::StdTextView<std::remove_cvref_t<S>>)
  str(S&& text, L loc = L::caller()) : str(from_std_text(text.data(), static_cast<usize>(text.size()), loc)) {}
  template <class S>
    requires str_::StdText<std::remove_cvref_t<S>> &&
             (!std::is_lvalue_reference_v<S> && !str_::StdTextView<std::remove_cvref_t<S>>)
  str(S&& text) = delete;
  // To std::string_view (any view type of that shape), implicitly.
  template <class V>
    requires str_::StdTextView<V> && std::is_constructible_v<V, const char*, usize>
  constexpr operator V() const {
    return V(ptr_, len_);
  }

  // Views bytes as text without checking; the caller guarantees UTF-8.
  // `vesh::str_::from_utf8` is the checked form.
  static str from_utf8_unchecked(const u8* bytes, usize len) { return str(reinterpret_cast<const char*>(bytes), len); }

  constexpr usize len() const { return len_; }
  constexpr bool is_empty() const { return len_ == 0; }
  const u8* as_ptr() const { return reinterpret_cast<const u8*>(ptr_); }
  constexpr const char* data() const { return ptr_; }
  // The bytes, for range-for.
  const u8* begin() const { return as_ptr(); }
  const u8* end() const { return as_ptr() + len_; }

  // True at 0, at the length, and before every byte that is not a
  // continuation byte (0x80 to 0xBF); false beyond the end.
  constexpr bool is_char_boundary(usize index) const {
    if (index == 0 || index == len_) return true;
    if (index > len_) return false;
    return (static_cast<u8>(ptr_[index]) & 0xC0) != 0x80;
  }

  constexpr bool is_ascii() const {
    for (usize i = 0; i < len_; ++i)
      if (static_cast<u8>(ptr_[i]) >= 0x80) return false;
    return true;
  }
  // Equal when the texts differ at most in the case of ASCII letters.
  constexpr bool eq_ignore_ascii_case(str other) const {
    if (len_ != other.len_) return false;
    for (usize i = 0; i < len_; ++i)
      if (ascii_lower(static_cast<u8>(ptr_[i])) != ascii_lower(static_cast<u8>(other.ptr_[i]))) return false;
    return true;
  }

  // Byte-wise equality. At run time one memcmp, which compares whole words:
  // a loop over the bytes branches once per byte and mispredicts its exit
  // whenever the lengths vary, and the work after the comparison (the next
  // lookups of a hash table, say) waits for each misprediction.
  friend constexpr bool operator==(str a, str b) {
    if (a.len_ != b.len_) return false;
    if (std::is_constant_evaluated()) {
      for (usize i = 0; i < a.len_; ++i)
        if (a.ptr_[i] != b.ptr_[i]) return false;
      return true;
    }
    // A view of no bytes may carry a null pointer, which memcmp must not see.
    return a.len_ == 0 || __builtin_memcmp(a.ptr_, b.ptr_, a.len_) == 0;
  }
  // With std::string and std::string_view, byte-wise, in either order.
  template <str_::StdText S>
  friend constexpr bool operator==(str a, const S& b) {
    return a == str(b.data(), static_cast<usize>(b.size()));
  }
  template <str_::StdText S>
  friend constexpr std::strong_ordering operator<=>(str a, const S& b) {
    return a <=> str(b.data(), static_cast<usize>(b.size()));
  }
  // Lexicographic order of the bytes as unsigned values, which is also the
  // order of the code points (and the order memcmp answers).
  friend constexpr std::strong_ordering operator<=>(str a, str b) {
    usize n = a.len_ < b.len_ ? a.len_ : b.len_;
    if (std::is_constant_evaluated()) {
      for (usize i = 0; i < n; ++i) {
        u8 x = static_cast<u8>(a.ptr_[i]), y = static_cast<u8>(b.ptr_[i]);
        if (x != y) return x <=> y;
      }
    } else if (n != 0) {
      int c = __builtin_memcmp(a.ptr_, b.ptr_, n);
      if (c != 0) return c <=> 0;
    }
    return a.len_ <=> b.len_;
  }

  // ---- Declared here, defined in "vesh/str.hpp" (vesh/str_/methods.hpp).
  // Functions that panic take the caller's location as their last argument;
  // its default is supplied with the definition.

  ::vesh::slice::Slice<const u8> as_bytes() const;

  // Checked slicing: the bytes from `begin` up to `end`. Panics unless
  // begin <= end <= len() and both lie on character boundaries.
  str slice(usize begin, usize end, panic::Location loc) const;
  str slice_from(usize begin, panic::Location loc) const;
  str slice_to(usize end, panic::Location loc) const;
  // The bytes from `begin` up to and including `last`.
  str slice_inclusive(usize begin, usize last, panic::Location loc) const;
  // The same slice, or None where `slice` would panic.
  option::Option<str> get(usize begin, usize end) const;
  option::Option<str> get_from(usize begin) const;
  option::Option<str> get_to(usize end) const;
  // The text before and from `mid`; panics unless `mid` is a boundary.
  std::pair<str, str> split_at(usize mid, panic::Location loc) const;

  str_::Chars chars() const;
  str_::CharIndices char_indices() const;
  str_::Bytes bytes() const;
  str_::EncodeUtf16 encode_utf16() const;

  str trim() const;
  str trim_start() const;
  str trim_end() const;
  str trim_left() const;
  str trim_right() const;

  // Search; a pattern is a `str` (or string literal) or a character
  // (`char32_t`). A plain `char` is a pattern only when it is ASCII: a
  // constant such as '\xe9' is rejected while compiling, a char variable
  // that is not ASCII panics at the call (a character is a char32_t: U'é').
  template <class P>
    requires str_::pattern::NotPlainChar<P>
  option::Option<usize> find(P pattern) const;
  option::Option<usize> find(str_::pattern::CharPattern pattern) const;
  template <class P>
    requires str_::pattern::NotPlainChar<P>
  option::Option<usize> rfind(P pattern) const;
  option::Option<usize> rfind(str_::pattern::CharPattern pattern) const;
  template <class P>
    requires str_::pattern::NotPlainChar<P>
  bool contains(P pattern) const;
  bool contains(str_::pattern::CharPattern pattern) const;
  template <class P>
    requires str_::pattern::NotPlainChar<P>
  bool starts_with(P pattern) const;
  bool starts_with(str_::pattern::CharPattern pattern) const;
  template <class P>
    requires str_::pattern::NotPlainChar<P>
  bool ends_with(P pattern) const;
  bool ends_with(str_::pattern::CharPattern pattern) const;
  template <class P>
    requires str_::pattern::NotPlainChar<P>
  option::Option<str> strip_prefix(P pattern) const;
  option::Option<str> strip_prefix(str_::pattern::CharPattern pattern) const;
  template <class P>
    requires str_::pattern::NotPlainChar<P>
  option::Option<str> strip_suffix(P pattern) const;
  option::Option<str> strip_suffix(str_::pattern::CharPattern pattern) const;
  template <class P>
    requires str_::pattern::NotPlainChar<P>
  option::Option<std::pair<str, str>> split_once(P pattern) const;
  option::Option<std::pair<str, str>> split_once(str_::pattern::CharPattern pattern) const;
  template <class P>
    requires str_::pattern::NotPlainChar<P>
  option::Option<std::pair<str, str>> rsplit_once(P pattern) const;
  option::Option<std::pair<str, str>> rsplit_once(str_::pattern::CharPattern pattern) const;
  template <class P>
    requires str_::pattern::NotPlainChar<P>
  auto split(P pattern) const;
  auto split(str_::pattern::CharPattern pattern) const;
  template <class P>
    requires str_::pattern::NotPlainChar<P>
  auto rsplit(P pattern) const;
  auto rsplit(str_::pattern::CharPattern pattern) const;
  template <class P>
    requires str_::pattern::NotPlainChar<P>
  auto splitn(usize n, P pattern) const;
  auto splitn(usize n, str_::pattern::CharPattern pattern) const;
  template <class P>
    requires str_::pattern::NotPlainChar<P>
  auto rsplitn(usize n, P pattern) const;
  auto rsplitn(usize n, str_::pattern::CharPattern pattern) const;
  template <class P>
    requires str_::pattern::NotPlainChar<P>
  auto matches(P pattern) const;
  auto matches(str_::pattern::CharPattern pattern) const;
  template <class P>
    requires str_::pattern::NotPlainChar<P>
  auto match_indices(P pattern) const;
  auto match_indices(str_::pattern::CharPattern pattern) const;
  str_::Lines lines() const;
  str_::SplitWhitespace split_whitespace() const;

  // This text as a T, as vesh::parse<T> (vesh/str_/from_str.hpp).
  template <class T>
  auto parse() const;

 private:
  // The checked view of outside text; panics at `loc` unless it is UTF-8.
  VORN_EXPORT static str from_std_text(const char* text, usize len, panic::Location loc);

  static constexpr u8 ascii_lower(u8 b) { return b >= 'A' && b <= 'Z' ? static_cast<u8>(b | 0x20) : b; }

  const char* ptr_;
  usize len_;
};

}  // namespace vesh
