// `OsString`: an owned, growable platform string, and `Box<OsStr>`, its
// boxed form of fixed length.
//
//   using nusk::ffi::OsString;
//   OsString name("draft");                               // copies the bytes
//   name.push(".txt");                                    // "draft.txt"
//   OsString raw = OsString::from_vec(std::move(bytes));  // takes the vector, no copy
//   nusk::ffi::OsStr view = name;                         // a borrow of an lvalue only
//   auto text = std::move(name).into_string();            // Ok(String) when UTF-8, else Err(the OsString)
//   nusk::Vec<nusk::u8> back = std::move(raw).into_vec(); // no copy
//   OsString parsed = nusk::parse<OsString>("any text").unwrap();   // never fails
//
// Borrows of an OsString (`as_os_str`, the conversion to OsStr, `as_bytes`)
// are refused on temporaries, whose bytes would die at the end of the
// statement. OsString copies like a std::string.
#pragma once

#include <compare>
#include <utility>

#include "nusk/ffi/os_str.hpp"
#include "pilv/boxed/boxed_slice.hpp"
#include "pilv/collections/hash/borrow.hpp"
#include "pilv/string.hpp"
#include "pilv/vec.hpp"
#include "vesh/char_/classify.hpp"
#include "vesh/config.hpp"
#include "vesh/convert/infallible.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/panic/location.hpp"
#include "vesh/primitives.hpp"
#include "vesh/result.hpp"
#include "vesh/slice.hpp"
#include "vesh/str.hpp"

namespace nusk::ffi {

class OsString {
 public:
  // The empty string; allocates nothing.
  OsString() = default;
  explicit OsString(OsStr s) : inner_(pilv::Vec<u8>::from(s.as_bytes())) {}
  static OsString from(OsStr s) { return OsString(s); }
  // Takes the text's buffer, no copy.
  static OsString from(pilv::String s) { return from_vec(std::move(s).into_bytes()); }
  // Takes the vector as it is (the Unix extension `from_vec`).
  static OsString from_vec(pilv::Vec<u8> bytes) {
    OsString s;
    s.inner_ = std::move(bytes);
    return s;
  }
  static OsString with_capacity(usize capacity) { return from_vec(pilv::Vec<u8>::with_capacity(capacity)); }
  // Parsing (`nusk::parse<OsString>(text)`): any text is a platform string,
  // so this never fails.
  static vesh::Result<OsString, vesh::convert::Infallible> from_str(vesh::str text) {
    return vesh::Ok(OsString(OsStr(text)));
  }
  OsString clone() const { return *this; }

  OsStr as_os_str() const& { return OsStr::from_bytes(inner_.as_slice()); }
  OsStr as_os_str() && = delete;
  operator OsStr() const& { return as_os_str(); }
  operator OsStr() && = delete;
  vesh::Slice<const u8> as_bytes() const& { return inner_.as_slice(); }
  vesh::Slice<const u8> as_bytes() && = delete;

  // The buffer, no copy (the Unix extension `into_vec`).
  pilv::Vec<u8> into_vec() && { return std::move(inner_); }
  // The text when the bytes are UTF-8; otherwise this string, unchanged.
  vesh::Result<pilv::String, OsString> into_string() && {
    if (vesh::str_::from_utf8(inner_.as_slice()).is_err()) return vesh::Err(std::move(*this));
    return vesh::Ok(pilv::String::from_utf8_unchecked(std::move(inner_)));
  }
  // The bytes in a block of exactly their length.
  pilv::Box<OsStr> into_boxed_os_str() &&;

  // Appends the bytes of `s`, which may be part of this string.
  void push(OsStr s) { inner_.extend_from_slice(s.as_bytes()); }
  void clear() { inner_.clear(); }
  usize len() const { return inner_.len(); }
  bool is_empty() const { return inner_.is_empty(); }
  usize capacity() const { return inner_.capacity(); }
  void reserve(usize additional) { inner_.reserve(additional); }
  void reserve_exact(usize additional) { inner_.reserve_exact(additional); }
  void shrink_to_fit() { inner_.shrink_to_fit(); }
  void shrink_to(usize min_capacity, vesh::panic::Location loc = vesh::panic::Location::caller()) {
    inner_.shrink_to(min_capacity, loc);
  }

  void make_ascii_lowercase() {
    for (u8& b : inner_) b = static_cast<u8>(vesh::char_::to_ascii_lowercase(b));
  }
  void make_ascii_uppercase() {
    for (u8& b : inner_) b = static_cast<u8>(vesh::char_::to_ascii_uppercase(b));
  }

  // The queries of OsStr.
  vesh::Option<vesh::str> to_str() const& { return as_os_str().to_str(); }
  vesh::Option<vesh::str> to_str() && = delete;
  pilv::Cow<vesh::str> to_string_lossy() const& { return as_os_str().to_string_lossy(); }
  pilv::Cow<vesh::str> to_string_lossy() && = delete;
  bool is_ascii() const { return as_os_str().is_ascii(); }
  vesh::fmt::Result display(vesh::fmt::Formatter& f) const { return as_os_str().display(f); }
  template <class H>
  void hash(H& state) const {
    as_os_str().hash(state);
  }

  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return as_os_str().debug(f); }

  // The buffer itself, for the platform code that fills it in place.
  pilv::Vec<u8>& as_mut_vec() { return inner_; }

  friend bool operator==(const OsString& a, const OsString& b) { return a.as_os_str() == b.as_os_str(); }
  friend bool operator==(const OsString& a, OsStr b) { return a.as_os_str() == b; }
  friend std::strong_ordering operator<=>(const OsString& a, const OsString& b) {
    return a.as_os_str() <=> b.as_os_str();
  }
  friend std::strong_ordering operator<=>(const OsString& a, OsStr b) { return a.as_os_str() <=> b; }

 private:
  pilv::Vec<u8> inner_;
};

inline OsString OsStr::to_os_string() const { return OsString(*this); }
inline OsString OsStr::to_ascii_lowercase() const {
  OsString s(*this);
  s.make_ascii_lowercase();
  return s;
}
inline OsString OsStr::to_ascii_uppercase() const {
  OsString s(*this);
  s.make_ascii_uppercase();
  return s;
}

}  // namespace nusk::ffi

namespace pilv::boxed {

// Platform-string bytes owned in a block of exactly their length.
template <>
class Box<nusk::ffi::OsStr> {
 public:
  // The empty string; no memory.
  Box() = default;
  static Box from(nusk::ffi::OsStr s) {
    Box b;
    b.bytes_ = pilv::Vec<vesh::u8>::from(s.as_bytes()).into_boxed_slice();
    return b;
  }
  static Box from_boxed_bytes(Box<vesh::u8[]> bytes) {
    Box b;
    b.bytes_ = std::move(bytes);
    return b;
  }
  Box clone() const { return from(as_os_str()); }

  nusk::ffi::OsStr as_os_str() const& { return nusk::ffi::OsStr::from_bytes(bytes_); }
  nusk::ffi::OsStr as_os_str() && = delete;
  operator nusk::ffi::OsStr() const& { return as_os_str(); }
  operator nusk::ffi::OsStr() && = delete;
  // The same block as a growable string, no copy.
  nusk::ffi::OsString into_os_string() && { return nusk::ffi::OsString::from_vec(std::move(bytes_).into_vec()); }
  Box<vesh::u8[]> into_boxed_bytes() && { return std::move(bytes_); }

  vesh::fmt::Result display(vesh::fmt::Formatter& f) const { return as_os_str().display(f); }
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return as_os_str().debug(f); }
  friend bool operator==(const Box& a, const Box& b) { return a.as_os_str() == b.as_os_str(); }

 private:
  Box<vesh::u8[]> bytes_;
};

}  // namespace pilv::boxed

namespace nusk::ffi {
inline pilv::Box<OsStr> OsString::into_boxed_os_str() && {
  return pilv::Box<OsStr>::from_boxed_bytes(std::move(inner_).into_boxed_slice());
}
}  // namespace nusk::ffi

// A table keyed by OsString is asked with an OsStr (or anything that views
// as one) without making an OsString.
template <>
struct pilv::collections::Borrow<nusk::ffi::OsString> {
  using Borrowed = nusk::ffi::OsStr;
  static nusk::ffi::OsStr borrow(const nusk::ffi::OsString& key) { return key.as_os_str(); }
};
