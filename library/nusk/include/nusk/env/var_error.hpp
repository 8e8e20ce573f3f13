// `VarError`: why `env::var` gave no text.
//
//   nusk::env::var("NOT_SET");      // Err(NotPresent): "environment variable not found"
//   nusk::env::var("RAW");          // holding the byte 0xFF: Err(NotUnicode("\xFF")),
//   // "environment variable was not valid unicode: \"\\xFF\""
//   if (e.tag() == nusk::env::VarError::Tag::NotUnicode) use(*e.not_unicode());
#pragma once

#include <utility>

#include "nusk/ffi/os_string.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str.hpp"

namespace nusk::env {

class VarError {
 public:
  enum class Tag : vesh::u8 { NotPresent, NotUnicode };

  static VarError NotPresent() { return VarError(Tag::NotPresent, ffi::OsString()); }
  static VarError NotUnicode(ffi::OsString value) { return VarError(Tag::NotUnicode, std::move(value)); }

  Tag tag() const { return tag_; }
  // The value of NotUnicode, as it is.
  vesh::Option<ffi::OsStr> not_unicode() const& {
    if (tag_ == Tag::NotUnicode) return value_.as_os_str();
    return vesh::None;
  }
  vesh::Option<ffi::OsStr> not_unicode() && = delete;
  ffi::OsString into_not_unicode() && { return std::move(value_); }

  vesh::str description() const {
    return tag_ == Tag::NotPresent ? "environment variable not found" : "environment variable was not valid unicode";
  }
  VORN_EXPORT vesh::fmt::Result display(vesh::fmt::Formatter& f) const;
  // "NotPresent" or "NotUnicode(\"\\xFF\")".
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;
  friend bool operator==(const VarError& a, const VarError& b) {
    return a.tag_ == b.tag_ && a.value_.as_os_str() == b.value_.as_os_str();
  }

 private:
  VarError(Tag tag, ffi::OsString value) : tag_(tag), value_(std::move(value)) {}

  Tag tag_;
  ffi::OsString value_;
};

}  // namespace nusk::env
