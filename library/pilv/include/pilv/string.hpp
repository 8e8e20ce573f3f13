// `String`: owned, growable UTF-8 text, a `Vec<u8>` that always holds valid
// UTF-8.
//
//   pilv::String s("hello");     // capacity 5
//   s.push(U',');                // capacity 10
//   s.push_str(" wörld");
//   s += "!";
//   vesh::str view = s;          // borrows the text
//   s == "hello, wörld!";        // true
//   s.insert(0, U'¡');           // at a byte index on a character boundary
//   s.truncate(3);               // "¡h"; a cut inside a character panics
//   s.pop();                     // Some('h')
//
// Checked construction from bytes and UTF-16:
//
//   auto r = pilv::String::from_utf8(std::move(bytes));   // Err(FromUtf8Error) keeps the bytes
//   pilv::Cow<vesh::str> t = pilv::String::from_utf8_lossy(bytes);  // borrows valid input
//   auto u = pilv::String::from_utf16(units);             // Err(FromUtf16Error) on a lone surrogate
//
// A String is a text sink, so formatted text can be written into it:
//
//   vesh::fmt::write(vesh::fmt::WriteRef(s), args);
//
// Views of the text (`as_str`, the conversion to `str`, `as_bytes`,
// `drain`) are not made of a temporary String, which would be gone before
// the view is used; the edits that copy at once take a String too:
//
//   vesh::str v = pilv::fmt::format("{}"_f, 1);   // does not compile
//   s += pilv::fmt::format("{}"_f, 1);            // fine
//
// Strings order and hash by their text: vesh::hash::Hash as `str` does (so
// a map keyed by String finds a `str`), std::hash as `vesh::str` and
// `std::string` do (pilv/string/std_hash.hpp).
//
// It displays and debug-formats exactly as its `str` does. Capacities are
// counted in bytes and grow as those of `Vec<u8>`: 0, 8, 16, 32, ...
// Byte indices must lie on character boundaries; the edits that take one
// panic otherwise, naming the failed check
// ("assertion failed: self.is_char_boundary(idx)").
#pragma once

#include <compare>
#include <concepts>
#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <utility>

#include "pilv/boxed/boxed_str.hpp"
#include "pilv/collections/try_reserve_error.hpp"
#include "pilv/vec.hpp"
#include "vesh/char_/encode.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/error.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/impls.hpp"
#include "vesh/hash/hash.hpp"
#include "vesh/option.hpp"
#include "vesh/panic/location.hpp"
#include "vesh/primitives.hpp"
#include "vesh/result.hpp"
#include "vesh/slice.hpp"
#include "vesh/str.hpp"

namespace pilv::borrow {
template <class B>
class Cow;
}  // namespace pilv::borrow

namespace pilv::string {

using vesh::u16;
using vesh::u8;
using vesh::usize;

class Drain;
class FromUtf8Error;
class FromUtf16Error;

class String {
  using ReserveResult = vesh::Result<void, collections::TryReserveError>;
  using Location = vesh::panic::Location;

 public:
  String() noexcept = default;
  // A copy of `text` with capacity exactly its length.
  explicit String(vesh::str text) : vec_(Vec<u8>::with_capacity(text.len())) { push_str(text); }
  static String from(vesh::str text) { return String(text); }
  // The text of a boxed string, without copying.
  static String from(boxed::Box<vesh::str> text) { return std::move(text).into_string(); }
  static String with_capacity(usize capacity) { return String(Vec<u8>::with_capacity(capacity)); }

  // Takes over `bytes` if they are UTF-8; otherwise the error holds them.
  VORN_EXPORT static vesh::Result<String, FromUtf8Error> from_utf8(Vec<u8> bytes);
  // Takes over bytes the caller guarantees to be UTF-8.
  static String from_utf8_unchecked(Vec<u8> bytes) { return String(std::move(bytes)); }
  // The text of `bytes`, each broken sequence replaced by U+FFFD. Valid
  // input is borrowed, not copied.
  VORN_EXPORT static borrow::Cow<vesh::str> from_utf8_lossy(vesh::Slice<const u8> bytes);
  // The same for a vector the caller gives away (a temporary, which a
  // borrow would outlive): the result is always owned, and valid bytes keep
  // their block. (A template, so that a braced list means the list.)
  template <class V>
    requires std::same_as<V, Vec<u8>>
  static borrow::Cow<vesh::str> from_utf8_lossy(V&& bytes);
  // A braced list, which dies at the end of the full expression: owned as
  // well.
  static borrow::Cow<vesh::str> from_utf8_lossy(std::initializer_list<u8> bytes);
  // Decodes UTF-16; an unpaired surrogate fails the whole conversion.
  VORN_EXPORT static vesh::Result<String, FromUtf16Error> from_utf16(vesh::Slice<const u16> units);
  // A vector of units, temporary or not.
  template <class V>
    requires std::same_as<std::remove_cvref_t<V>, Vec<u16>>
  static vesh::Result<String, FromUtf16Error> from_utf16(V&& units);

  // Takes over a block from `into_raw_parts`.
  static String from_raw_parts(u8* ptr, usize length, usize capacity) {
    return String(Vec<u8>::from_raw_parts(ptr, length, capacity));
  }
  vec::RawParts<u8> into_raw_parts() && { return std::move(vec_).into_raw_parts(); }

  String clone() const { return String(*this); }
  void clone_from(const String& source) { vec_.clone_from(source.vec_); }

  usize len() const { return vec_.len(); }
  bool is_empty() const { return vec_.is_empty(); }
  usize capacity() const { return vec_.capacity(); }

  // Borrowed views of the text. A view of a temporary String would dangle
  // once the statement ends (`vesh::str s = make_string();`), so these are
  // deleted on rvalues; the operations below that copy text at once take a
  // String as well, so `s += format(...)` still reads naturally.
  vesh::str as_str() const& { return vesh::str::from_utf8_unchecked(vec_.as_ptr(), vec_.len()); }
  operator vesh::str() const& { return as_str(); }
  vesh::Slice<const u8> as_bytes() const& { return vec_.as_slice(); }
  vesh::str as_str() const&& = delete;
  operator vesh::str() const&& = delete;
  vesh::Slice<const u8> as_bytes() const&& = delete;
  // The bytes, as a vector; the string is left empty.
  Vec<u8> into_bytes() && { return std::move(vec_); }
  // The text in a block of exactly its length (the capacity is shrunk
  // first), without copying.
  boxed::Box<vesh::str> into_boxed_str() && {
    vec::RawParts<u8> parts = std::move(vec_).into_boxed_slice().into_vec().into_raw_parts();
    return boxed::Box<vesh::str>::from_raw_parts(parts.ptr, parts.length);
  }

  // True at 0, at the length, and before every byte that starts a
  // character.
  bool is_char_boundary(usize index) const {
    if (index == 0 || index == len()) return true;
    return index < len() && (vec_.as_ptr()[index] & 0xC0) != 0x80;
  }

  VORN_INLINE void push_str(vesh::str text) {
    vec_.extend_from_slice(vesh::Slice<const u8>(text.as_ptr(), text.len()));
  }
  VORN_INLINE void push_str(const String& text) { push_str(text.as_str()); }
  VORN_INLINE void push(char32_t c) {
    if (VORN_LIKELY(static_cast<vesh::u32>(c) < 0x80)) {
      vec_.push(static_cast<u8>(c));
    } else {
      u8 buf[4];
      usize n = vesh::char_::encode_utf8_raw(c, buf);
      vec_.extend_from_slice(vesh::Slice<const u8>(buf, n));
    }
  }
  String& operator+=(vesh::str text) {
    push_str(text);
    return *this;
  }
  String& operator+=(const String& text) {
    push_str(text.as_str());
    return *this;
  }
  String& operator+=(char32_t c) {
    push(c);
    return *this;
  }
  // The last character, removed; None when empty.
  VORN_EXPORT vesh::Option<char32_t> pop();
  // Puts `c` at byte index `idx`; panics unless `idx` is a character
  // boundary.
  VORN_EXPORT void insert(usize idx, char32_t c, Location loc = Location::caller());
  // Puts `text` at byte index `idx`; panics unless `idx` is a character
  // boundary. `text` may be part of this string.
  VORN_EXPORT void insert_str(usize idx, vesh::str text, Location loc = Location::caller());
  void insert_str(usize idx, const String& text, Location loc = Location::caller()) {
    insert_str(idx, text.as_str(), loc);
  }
  // Takes out the character that starts at byte index `idx`. Panics when
  // `idx` is the length ("cannot remove a char from the end of a string")
  // or not a character boundary.
  VORN_EXPORT char32_t remove(usize idx, Location loc = Location::caller());
  // Cuts the text to `new_len` bytes; nothing when it is not shorter.
  // Panics unless `new_len` is a character boundary.
  VORN_EXPORT void truncate(usize new_len, Location loc = Location::caller());
  // The text from byte index `at` on, moved into a new string.
  VORN_EXPORT String split_off(usize at, Location loc = Location::caller());
  void clear() { vec_.clear(); }

  // The characters of the byte range `start` to `end`, handed out one by
  // one; the range is removed from the string when the Drain is dropped.
  // Panics as vector draining does for a bad range, and unless both ends
  // are character boundaries. The Drain reads from this string, so a
  // temporary cannot be drained.
  Drain drain(usize start, usize end, Location loc = Location::caller()) &;
  Drain drain_from(usize start, Location loc = Location::caller()) &;
  Drain drain_to(usize end, Location loc = Location::caller()) &;
  Drain drain() &;
  Drain drain(usize start, usize end, Location loc = Location::caller()) && = delete;
  Drain drain_from(usize start, Location loc = Location::caller()) && = delete;
  Drain drain_to(usize end, Location loc = Location::caller()) && = delete;
  Drain drain() && = delete;

  void reserve(usize additional) { vec_.reserve(additional); }
  void reserve_exact(usize additional) { vec_.reserve_exact(additional); }
  ReserveResult try_reserve(usize additional) { return vec_.try_reserve(additional); }
  ReserveResult try_reserve_exact(usize additional) { return vec_.try_reserve_exact(additional); }
  void shrink_to_fit() { vec_.shrink_to_fit(); }
  void shrink_to(usize min_capacity, Location loc = Location::caller()) { vec_.shrink_to(min_capacity, loc); }

  // The sink interface: appending never fails.
  VORN_INLINE vesh::fmt::Result write_str(vesh::str text) {
    push_str(text);
    return vesh::Ok();
  }
  VORN_INLINE vesh::fmt::Result write_char(char32_t c) {
    push(c);
    return vesh::Ok();
  }

  vesh::fmt::Result display(vesh::fmt::Formatter& f) const { return f.pad(as_str()); }
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return vesh::fmt::debug_str(as_str(), f); }
  // As its text, so a map keyed by String finds a key given as a `str`.
  template <vesh::hash::Hasher H>
  void hash(H& state) const noexcept(vesh::hash::NothrowHasher<H>) {
    vesh::hash::Hash<vesh::str>::hash(as_str(), state);
  }

  friend bool operator==(const String& a, const String& b) { return a.as_str() == b.as_str(); }
  friend bool operator==(const String& a, vesh::str b) { return a.as_str() == b; }
  friend bool operator==(const String& a, const char* b) { return a.as_str() == vesh::str(b); }
  // Byte-wise, which is also the order of the characters.
  friend std::strong_ordering operator<=>(const String& a, const String& b) {
    return a.as_str() <=> b.as_str();
  }

 private:
  friend class Drain;
  explicit String(Vec<u8> bytes) : vec_(std::move(bytes)) {}

  VORN_EXPORT static borrow::Cow<vesh::str> from_utf8_lossy_owned(Vec<u8> bytes);

  // Opens a gap of `n` bytes at `idx` (a boundary) and copies `bytes` into
  // it: the shared step of inserting a character or a text.
  void insert_bytes(usize idx, const u8* bytes, usize n);

  Vec<u8> vec_;
};

}  // namespace pilv::string

namespace pilv {
using string::String;
}  // namespace pilv

// A String is a Vec<u8> and moves as one.
namespace vesh::mem {
template <>
inline constexpr bool is_trivially_relocatable<pilv::string::String> = true;
}  // namespace vesh::mem

namespace pilv::boxed {

inline string::String Box<vesh::str>::into_string() && {
  vesh::usize len = std::exchange(len_, 0);
  return string::String::from_raw_parts(std::exchange(ptr_, dangling()), len, len);
}
inline Box<vesh::str> Box<vesh::str>::clone() const { return string::String(as_str()).into_boxed_str(); }

}  // namespace pilv::boxed

#include "pilv/borrow/cow.hpp"
#include "pilv/string/drain.hpp"
#include "pilv/string/from_utf16_error.hpp"
#include "pilv/string/from_utf8_error.hpp"
#include "pilv/string/std_hash.hpp"

namespace pilv::string {

template <class V>
  requires std::same_as<std::remove_cvref_t<V>, Vec<u16>>
vesh::Result<String, FromUtf16Error> String::from_utf16(V&& units) {
  const Vec<u16>& named = units;
  return from_utf16(named.as_slice());
}

}  // namespace pilv::string
