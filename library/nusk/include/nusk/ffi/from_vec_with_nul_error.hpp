// `FromVecWithNulError`: a vector given to `CString::from_vec_with_nul`
// that does not end in its only NUL, given back with the reason.
//
//   auto r = CString::from_vec_with_nul(nusk::Vec<u8>{'a', 0, 'b', 0});
//   r.unwrap_err().kind();                  // InteriorNul(1)
//   std::move(r).unwrap_err().into_bytes(); // the vector
//   // Display "data provided contains an interior nul byte at pos 1"
//   // Debug   "FromVecWithNulError { error_kind: InteriorNul(1), bytes: [97, 0, 98, 0] }"
#pragma once

#include <utility>

#include "nusk/ffi/from_bytes_with_nul_error.hpp"
#include "pilv/vec.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"
#include "vesh/str.hpp"

namespace nusk::ffi {

class FromVecWithNulError {
 public:
  FromVecWithNulError(FromBytesWithNulErrorKind kind, pilv::Vec<vesh::u8> bytes)
      : error_kind_(kind), bytes_(std::move(bytes)) {}

  FromBytesWithNulErrorKind kind() const { return error_kind_; }
  vesh::Slice<const vesh::u8> as_bytes() const& { return bytes_.as_slice(); }
  vesh::Slice<const vesh::u8> as_bytes() && = delete;
  pilv::Vec<vesh::u8> into_bytes() && { return std::move(bytes_); }

  vesh::str description() const { return FromBytesWithNulError(error_kind_).description(); }
  VORN_EXPORT vesh::fmt::Result display(vesh::fmt::Formatter& f) const;
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

 private:
  FromBytesWithNulErrorKind error_kind_;
  pilv::Vec<vesh::u8> bytes_;
};

}  // namespace nusk::ffi
