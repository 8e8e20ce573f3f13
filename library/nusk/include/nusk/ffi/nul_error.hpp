// `NulError`: bytes given to `CString::new_` that hold a NUL byte, given
// back with the position of the first NUL.
//
//   auto r = nusk::ffi::CString::new_("ab\0c"sv);
//   r.unwrap_err().nul_position();          // 2
//   std::move(r).unwrap_err().into_vec();   // the rejected bytes
//   // Display: "nul byte found in provided data at position: 2"
//   // Debug:   "NulError(2, [97, 98, 0, 99])"
//
// It converts into the I/O error by which the whole library reports a NUL
// byte in a path, name or value, InvalidInput "data provided contains a nul
// byte", so VORN_TRY(CString::new_(...)) works in a function returning an
// io::Result.
#pragma once

#include <utility>

#include "nusk/io/error.hpp"
#include "pilv/vec.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str.hpp"

namespace nusk::ffi {

// InvalidInput "data provided contains a nul byte": what a NUL byte in
// anything handed to the C library turns into, before any system call.
VORN_EXPORT io::Error nul_io_error();

class NulError {
 public:
  NulError(vesh::usize position, pilv::Vec<vesh::u8> bytes) : position_(position), bytes_(std::move(bytes)) {}

  vesh::usize nul_position() const { return position_; }
  pilv::Vec<vesh::u8> into_vec() && { return std::move(bytes_); }
  const pilv::Vec<vesh::u8>& bytes() const& { return bytes_; }
  const pilv::Vec<vesh::u8>& bytes() && = delete;

  static vesh::str description() { return "nul byte found in data"; }
  VORN_EXPORT vesh::fmt::Result display(vesh::fmt::Formatter& f) const;
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

  // The rejected bytes are dropped.
  operator io::Error() && { return nul_io_error(); }

  friend bool operator==(const NulError& a, const NulError& b) {
    return a.position_ == b.position_ && a.bytes_ == b.bytes_;
  }

 private:
  vesh::usize position_;
  pilv::Vec<vesh::u8> bytes_;
};

}  // namespace nusk::ffi
