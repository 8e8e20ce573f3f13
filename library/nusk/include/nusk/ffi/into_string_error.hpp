// `IntoStringError`: a C string whose bytes are not UTF-8, given back by
// `CString::into_string` with the UTF-8 error.
//
//   auto r = std::move(c_string).into_string();
//   if (r.is_err()) {
//     nusk::ffi::CString again = std::move(r).unwrap_err().into_cstring();
//   }
//   // Display "C string contained non-utf8 bytes"; its source is the Utf8Error
//   // Debug "IntoStringError { inner: \"a\\xff\", error: Utf8Error { .. } }"
#pragma once

#include <utility>

#include "nusk/error.hpp"
#include "nusk/ffi/c_string.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/option.hpp"
#include "vesh/str.hpp"
#include "vesh/str_/error.hpp"

namespace nusk::ffi {

class IntoStringError {
 public:
  IntoStringError(CString inner, vesh::str_::Utf8Error error) : inner_(std::move(inner)), error_(error) {}

  CString into_cstring() && { return std::move(inner_); }
  const CString& cstring() const& { return inner_; }
  const CString& cstring() && = delete;
  vesh::str_::Utf8Error utf8_error() const { return error_; }

  static vesh::str description() { return "C string contained non-utf8 bytes"; }
  vesh::Option<error::ErrorRef> source() const { return error::ErrorRef(error_); }
  vesh::fmt::Result display(vesh::fmt::Formatter& f) const { return f.pad(description()); }
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

 private:
  CString inner_;
  vesh::str_::Utf8Error error_;
};

inline vesh::Result<pilv::String, IntoStringError> CString::into_string() && {
  auto text = vesh::str_::from_utf8(as_c_str().to_bytes());
  if (text.is_err()) return vesh::Err(IntoStringError(std::move(*this), text.error_unchecked()));
  return vesh::Ok(pilv::String::from_utf8_unchecked(std::move(*this).into_bytes()));
}

}  // namespace nusk::ffi
