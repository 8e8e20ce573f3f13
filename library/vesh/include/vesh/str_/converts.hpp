// From bytes to text: `from_utf8` checks and views; `from_utf8_unchecked`
// trusts the caller.
//
//   const u8 bytes[] = {0x68, 0xC3, 0xA9};
//   vesh::str s = vesh::str_::from_utf8(bytes).unwrap();   // "hé"
//   vesh::str_::from_utf8(bad).is_err();                   // see Utf8Error
#pragma once

#include <initializer_list>

#include "vesh/result.hpp"
#include "vesh/slice.hpp"
#include "vesh/str_/core.hpp"
#include "vesh/str_/error.hpp"
#include "vesh/str_/str_mut.hpp"
#include "vesh/str_/validations.hpp"

namespace vesh::str_::converts {

inline Result<str, Utf8Error> from_utf8(Slice<const u8> bytes) {
  auto checked = validations::run_utf8_validation(bytes);
  if (checked.is_err()) return Err(checked.error_unchecked());
  return Ok(str::from_utf8_unchecked(bytes.as_ptr(), bytes.len()));
}

inline Result<StrMut, Utf8Error> from_utf8_mut(Slice<u8> bytes) {
  auto checked = validations::run_utf8_validation(bytes);
  if (checked.is_err()) return Err(checked.error_unchecked());
  return Ok(StrMut::from_utf8_unchecked_mut(bytes.as_ptr(), bytes.len()));
}

// The caller guarantees that `bytes` are UTF-8.
inline str from_utf8_unchecked(Slice<const u8> bytes) { return str::from_utf8_unchecked(bytes.as_ptr(), bytes.len()); }

// The text would view a braced list, which dies at the end of the full
// expression.
Result<str, Utf8Error> from_utf8(std::initializer_list<u8> bytes) = delete;
str from_utf8_unchecked(std::initializer_list<u8> bytes) = delete;
inline StrMut from_utf8_unchecked_mut(Slice<u8> bytes) {
  return StrMut::from_utf8_unchecked_mut(bytes.as_ptr(), bytes.len());
}

}  // namespace vesh::str_::converts

namespace vesh::str_ {
using converts::from_utf8;
using converts::from_utf8_mut;
using converts::from_utf8_unchecked;
using converts::from_utf8_unchecked_mut;
}  // namespace vesh::str_
