// `FromUtf8Error`: bytes given to `String::from_utf8` that are not UTF-8,
// kept intact together with where they broke.
//
//   auto r = pilv::String::from_utf8(pilv::Vec<u8>{0x61, 0xFF});
//   auto e = std::move(r).unwrap_err();
//   e.utf8_error().valid_up_to();     // 1
//   pilv::Vec<u8> bytes = std::move(e).into_bytes();   // the very same buffer
//   // Display "invalid utf-8 sequence of 1 bytes from index 1"
//   // Debug "FromUtf8Error { bytes: [97, 255], error: Utf8Error { valid_up_to: 1, error_len: Some(1) } }"
#pragma once

#include <utility>

#include "pilv/vec.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/error.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"
#include "vesh/str.hpp"
#include "vesh/str_/error.hpp"

namespace pilv::string {

class FromUtf8Error {
 public:
  FromUtf8Error(Vec<vesh::u8> bytes, vesh::str_::Utf8Error error) : bytes_(std::move(bytes)), error_(error) {}

  // The rejected bytes, borrowed (not from a temporary error) or given back.
  vesh::Slice<const vesh::u8> as_bytes() const& { return bytes_.as_slice(); }
  vesh::Slice<const vesh::u8> as_bytes() const&& = delete;
  Vec<vesh::u8> into_bytes() && { return std::move(bytes_); }
  // Where and how the bytes broke.
  vesh::str_::Utf8Error utf8_error() const { return error_; }

  // As the Utf8Error.
  VORN_EXPORT vesh::fmt::Result display(vesh::fmt::Formatter& f) const;
  // "FromUtf8Error { bytes: [..], error: Utf8Error { .. } }".
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;
  // The short description of the error interface.
  static constexpr vesh::str description() { return "invalid utf-8"; }

  friend bool operator==(const FromUtf8Error& a, const FromUtf8Error& b) {
    return a.bytes_ == b.bytes_ && a.error_ == b.error_;
  }

 private:
  Vec<vesh::u8> bytes_;
  vesh::str_::Utf8Error error_;
};

}  // namespace pilv::string
