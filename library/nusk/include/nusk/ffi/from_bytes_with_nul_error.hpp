// Why bytes are not a C string with its terminator: `FromBytesWithNulError`
// (from `CStr::from_bytes_with_nul`) and its kind, which
// `FromVecWithNulError` shares.
//
//   CStr::from_bytes_with_nul(bytes);   // bytes 61 00 00
//   // Err: kind InteriorNul(1)
//   // Display "data provided contains an interior nul byte at byte pos 1"
//   // Debug   "FromBytesWithNulError { kind: InteriorNul(1) }"
//   // without any NUL: NotNulTerminated, "data provided is not nul terminated"
#pragma once

#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str.hpp"

namespace nusk::ffi {

class FromBytesWithNulErrorKind {
 public:
  enum class Tag : vesh::u8 { InteriorNul, NotNulTerminated };

  static constexpr FromBytesWithNulErrorKind InteriorNul(vesh::usize position) {
    return FromBytesWithNulErrorKind(Tag::InteriorNul, position);
  }
  static constexpr FromBytesWithNulErrorKind NotNulTerminated() {
    return FromBytesWithNulErrorKind(Tag::NotNulTerminated, 0);
  }

  constexpr Tag tag() const { return tag_; }
  // The position of the NUL of InteriorNul.
  constexpr vesh::Option<vesh::usize> position() const {
    if (tag_ == Tag::InteriorNul) return position_;
    return vesh::None;
  }

  // "InteriorNul(3)" or "NotNulTerminated".
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;
  friend constexpr bool operator==(FromBytesWithNulErrorKind, FromBytesWithNulErrorKind) = default;

 private:
  constexpr FromBytesWithNulErrorKind(Tag tag, vesh::usize position) : tag_(tag), position_(position) {}
  Tag tag_;
  vesh::usize position_;
};

class FromBytesWithNulError {
 public:
  constexpr explicit FromBytesWithNulError(FromBytesWithNulErrorKind kind) : kind_(kind) {}

  constexpr FromBytesWithNulErrorKind kind() const { return kind_; }

  constexpr vesh::str description() const {
    if (kind_.tag() == FromBytesWithNulErrorKind::Tag::InteriorNul)
      return "data provided contains an interior nul byte";
    return "data provided is not nul terminated";
  }
  VORN_EXPORT vesh::fmt::Result display(vesh::fmt::Formatter& f) const;
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;
  friend constexpr bool operator==(FromBytesWithNulError, FromBytesWithNulError) = default;

 private:
  FromBytesWithNulErrorKind kind_;
};

}  // namespace nusk::ffi
