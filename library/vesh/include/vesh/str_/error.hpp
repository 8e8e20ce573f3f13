// `Utf8Error`: why a byte slice is not UTF-8, and where.
//
//   auto r = vesh::str_::from_utf8(bytes);      // bytes C3 28
//   r.unwrap_err().valid_up_to();               // 0
//   r.unwrap_err().error_len();                 // Some(1)
//   // Display: "invalid utf-8 sequence of 1 bytes from index 0"
//
// `ParseBoolError`: text that is neither "true" nor "false" (vesh::parse<bool>).
#pragma once

#include "vesh/config.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str_/fmt_decl.hpp"

namespace vesh::str_::error {

class VORN_EXPORT Utf8Error {
 public:
  constexpr Utf8Error(usize valid_up_to, Option<u8> error_len) : valid_up_to_(valid_up_to), error_len_(error_len) {}

  // The length of the longest valid prefix.
  constexpr usize valid_up_to() const { return valid_up_to_; }
  // The length of the invalid sequence at `valid_up_to()` (1 to 3), or None
  // when the input ends inside a sequence that could still have been valid,
  // so that more input may complete it.
  constexpr Option<usize> error_len() const {
    if (error_len_.is_some()) return usize{*error_len_};
    return None;
  }

  // "invalid utf-8 sequence of {n} bytes from index {i}" or
  // "incomplete utf-8 byte sequence from index {i}", padded.
  fmt::Result display(fmt::Formatter& f) const;
  // "Utf8Error { valid_up_to: 0, error_len: Some(1) }".
  fmt::Result debug(fmt::Formatter& f) const;
  // The short description of the error interface.
  static constexpr str description() { return "invalid utf-8: corrupt contents"; }

  friend constexpr bool operator==(const Utf8Error& a, const Utf8Error& b) {
    return a.valid_up_to_ == b.valid_up_to_ && a.error_len_ == b.error_len_;
  }

 private:
  usize valid_up_to_;
  Option<u8> error_len_;
};

// Parsing a bool accepts exactly "true" and "false".
class VORN_EXPORT ParseBoolError {
 public:
  // "provided string was not `true` or `false`", padded.
  fmt::Result display(fmt::Formatter& f) const;
  // "ParseBoolError { _priv: () }".
  fmt::Result debug(fmt::Formatter& f) const;
  static constexpr str description() { return "failed to parse bool"; }
  friend constexpr bool operator==(ParseBoolError, ParseBoolError) { return true; }
};

}  // namespace vesh::str_::error

namespace vesh::str_ {
using error::ParseBoolError;
using error::Utf8Error;
}  // namespace vesh::str_
