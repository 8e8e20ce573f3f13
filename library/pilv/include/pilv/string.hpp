// `String`: owned, growable UTF-8 text, a `Vec<u8>` that always holds valid
// UTF-8.
//
//   pilv::String s("hello");     // capacity 5
//   s.push(U',');                // capacity 10
//   s.push_str(" wörld");
//   vesh::str view = s;          // borrows the text
//   s == "hello, wörld";         // true
//
// A String is a text sink, so formatted text can be written into it:
//
//   vesh::fmt::write(vesh::fmt::WriteRef(s), args);
//
// It displays and debug-formats exactly as its `str` does. Capacities are
// counted in bytes and grow as those of `Vec<u8>`: 0, 8, 16, 32, ...
#pragma once

#include <utility>

#include "pilv/collections/try_reserve_error.hpp"
#include "pilv/vec.hpp"
#include "vesh/char_/encode.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/error.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/impls.hpp"
#include "vesh/primitives.hpp"
#include "vesh/result.hpp"
#include "vesh/slice.hpp"
#include "vesh/str.hpp"

namespace pilv::string {

using vesh::u8;
using vesh::usize;

class String {
  using ReserveResult = vesh::Result<void, collections::TryReserveError>;

 public:
  String() noexcept = default;
  // A copy of `text` with capacity exactly its length.
  explicit String(vesh::str text) : vec_(Vec<u8>::with_capacity(text.len())) { push_str(text); }
  static String from(vesh::str text) { return String(text); }
  static String with_capacity(usize capacity) { return String(Vec<u8>::with_capacity(capacity)); }
  // Takes over bytes the caller guarantees to be UTF-8.
  static String from_utf8_unchecked(Vec<u8> bytes) { return String(std::move(bytes)); }

  String clone() const { return String(*this); }
  void clone_from(const String& source) { vec_.clone_from(source.vec_); }

  usize len() const { return vec_.len(); }
  bool is_empty() const { return vec_.is_empty(); }
  usize capacity() const { return vec_.capacity(); }

  vesh::str as_str() const { return vesh::str::from_utf8_unchecked(vec_.as_ptr(), vec_.len()); }
  operator vesh::str() const { return as_str(); }
  vesh::Slice<const u8> as_bytes() const { return vec_.as_slice(); }
  // The bytes, as a vector; the string is left empty.
  Vec<u8> into_bytes() && { return std::move(vec_); }

  VORN_INLINE void push_str(vesh::str text) {
    vec_.extend_from_slice(vesh::Slice<const u8>(text.as_ptr(), text.len()));
  }
  VORN_INLINE void push(char32_t c) {
    if (VORN_LIKELY(static_cast<vesh::u32>(c) < 0x80)) {
      vec_.push(static_cast<u8>(c));
    } else {
      u8 buf[4];
      usize n = vesh::char_::encode_utf8_raw(c, buf);
      vec_.extend_from_slice(vesh::Slice<const u8>(buf, n));
    }
  }

  void reserve(usize additional) { vec_.reserve(additional); }
  void reserve_exact(usize additional) { vec_.reserve_exact(additional); }
  ReserveResult try_reserve(usize additional) { return vec_.try_reserve(additional); }
  ReserveResult try_reserve_exact(usize additional) { return vec_.try_reserve_exact(additional); }
  void shrink_to_fit() { vec_.shrink_to_fit(); }
  void shrink_to(usize min_capacity, vesh::panic::Location loc = vesh::panic::Location::caller()) {
    vec_.shrink_to(min_capacity, loc);
  }
  void clear() { vec_.clear(); }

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

  friend bool operator==(const String& a, const String& b) { return a.as_str() == b.as_str(); }
  friend bool operator==(const String& a, vesh::str b) { return a.as_str() == b; }

 private:
  explicit String(Vec<u8> bytes) : vec_(std::move(bytes)) {}

  Vec<u8> vec_;
};

}  // namespace pilv::string

namespace pilv {
using string::String;
}  // namespace pilv
