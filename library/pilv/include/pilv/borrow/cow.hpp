// `Cow<vesh::str>`: text that is either borrowed or owned, for results that
// are usually the input itself and only sometimes new text.
//
//   pilv::Cow<vesh::str> t = pilv::String::from_utf8_lossy(bytes);
//   t.is_borrowed();              // true when `bytes` were valid UTF-8
//   vesh::str view = t;           // either way
//   t += "!";                     // now owned: the borrowed text is copied first
//   pilv::String s = std::move(t).into_owned();
//
// Appending (`+=` of a `str` or of another Cow) keeps borrowing as long as
// it can: an empty left side simply becomes the right side (a borrow stays
// a borrow), an empty right side changes nothing, and only otherwise is a
// borrowed left side copied into a new String of exactly the combined
// length before the right side is appended.
#pragma once

#include <concepts>
#include <utility>

#include "pilv/string.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/impls.hpp"
#include "vesh/str.hpp"

namespace pilv::borrow {

template <class B>
class Cow;

template <>
class Cow<vesh::str> {
 public:
  // Borrows the empty text.
  Cow() noexcept : owned_(false), borrowed_() {}
  // Borrows `text`, which must outlive the Cow (or its next change).
  Cow(vesh::str text) noexcept : owned_(false), borrowed_(text) {}
  Cow(const char* text) noexcept : owned_(false), borrowed_(text) {}
  Cow(string::String text) noexcept : owned_(true), borrowed_(), string_(std::move(text)) {}
  static Cow borrowed(vesh::str text) { return Cow(text); }
  static Cow owned(string::String text) { return Cow(std::move(text)); }

  Cow(Cow&&) noexcept = default;
  Cow& operator=(Cow&&) noexcept = default;
  // A copy borrows what this borrows and clones what this owns.
  Cow(const Cow& other) : owned_(other.owned_), borrowed_(other.borrowed_), string_(other.string_.clone()) {}
  Cow& operator=(const Cow& other) {
    if (this != &other) *this = Cow(other);
    return *this;
  }

  bool is_borrowed() const { return !owned_; }
  bool is_owned() const { return owned_; }
  // The text, borrowed from the Cow or from what it borrows. A temporary
  // Cow may own its text, so these are deleted on rvalues.
  vesh::str as_str() const& { return owned_ ? string_.as_str() : borrowed_; }
  operator vesh::str() const& { return as_str(); }
  vesh::str as_str() const&& = delete;
  operator vesh::str() const&& = delete;
  vesh::usize len() const { return as_str().len(); }
  bool is_empty() const { return as_str().is_empty(); }

  // The text as a String: the owned one as it is, a borrowed one copied into
  // a buffer of exactly its length.
  string::String into_owned() && {
    if (owned_) return std::move(string_);
    return string::String(borrowed_);
  }
  // The owned String, made from the borrowed text first if need be; not of
  // a temporary Cow.
  string::String& to_mut() && = delete;
  string::String& to_mut() & {
    if (!owned_) {
      string_ = string::String(borrowed_);
      owned_ = true;
    }
    return string_;
  }

  VORN_EXPORT Cow& operator+=(vesh::str rhs);
  VORN_EXPORT Cow& operator+=(Cow rhs);
  Cow& operator+=(const char* rhs) { return *this += vesh::str(rhs); }
  // A String appends as its text; a temporary one is taken over as an
  // owned right side, since a borrow of it would dangle.
  Cow& operator+=(const string::String& rhs) { return *this += rhs.as_str(); }
  Cow& operator+=(string::String&& rhs) { return *this += Cow(std::move(rhs)); }

  vesh::fmt::Result display(vesh::fmt::Formatter& f) const { return f.pad(as_str()); }
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return vesh::fmt::debug_str(as_str(), f); }
  friend bool operator==(const Cow& a, const Cow& b) { return a.as_str() == b.as_str(); }
  friend bool operator==(const Cow& a, vesh::str b) { return a.as_str() == b; }
  friend bool operator==(const Cow& a, const char* b) { return a.as_str() == vesh::str(b); }

 private:
  bool owned_;
  vesh::str borrowed_;      // the text while borrowed
  string::String string_;   // the text while owned; empty (no block) otherwise
};

}  // namespace pilv::borrow

namespace pilv {
using borrow::Cow;
}  // namespace pilv

// Defined here, where its result type is complete (pilv/string.hpp
// includes this header).
template <class V>
  requires std::same_as<V, pilv::Vec<vesh::u8>>
pilv::borrow::Cow<vesh::str> pilv::string::String::from_utf8_lossy(V&& bytes) {
  return from_utf8_lossy_owned(std::move(bytes));
}
inline pilv::borrow::Cow<vesh::str> pilv::string::String::from_utf8_lossy(std::initializer_list<u8> bytes) {
  return from_utf8_lossy_owned(Vec<u8>(bytes));
}
