// C strings: construction, conversions, Debug forms and the error texts.

#include "nusk/ffi/c_str.hpp"

#include <cstring>

#include "nusk/ffi/c_string.hpp"
#include "nusk/ffi/from_bytes_with_nul_error.hpp"
#include "nusk/ffi/from_vec_with_nul_error.hpp"
#include "nusk/ffi/into_string_error.hpp"
#include "nusk/ffi/nul_error.hpp"
#include "nusk/sys/unix/memchr.hpp"
#include "vesh/ascii/escape_default.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/format_args.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/fmt/traits.hpp"

namespace nusk::ffi {

using namespace vesh::literals;
using vesh::u8;
using vesh::usize;

// Gives io callers an InvalidInput error, without the position that NulError keeps.
io::Error nul_io_error() { return io::Error(io::ErrorKind::InvalidInput, "data provided contains a nul byte"); }

vesh::fmt::Result NulError::display(vesh::fmt::Formatter& f) const {
  return vesh::fmt::write(f, "nul byte found in provided data at position: {}"_f, position_);
}

vesh::fmt::Result NulError::debug(vesh::fmt::Formatter& f) const {
  return f.debug_tuple("NulError").field(position_).field(bytes_).finish();
}

vesh::fmt::Result FromBytesWithNulErrorKind::debug(vesh::fmt::Formatter& f) const {
  if (tag_ == Tag::InteriorNul) return f.debug_tuple("InteriorNul").field(position_).finish();
  return f.write_str("NotNulTerminated");
}

vesh::fmt::Result FromBytesWithNulError::display(vesh::fmt::Formatter& f) const {
  VORN_TRY(f.write_str(description()));
  // Only the interior nul kind has a position; a missing terminator is described without one.
  if (vesh::Option<usize> pos = kind_.position()) return vesh::fmt::write(f, " at byte pos {}"_f, *pos);
  return vesh::Ok();
}

vesh::fmt::Result FromBytesWithNulError::debug(vesh::fmt::Formatter& f) const {
  return f.debug_struct("FromBytesWithNulError").field("kind", kind_).finish();
}

vesh::fmt::Result FromVecWithNulError::display(vesh::fmt::Formatter& f) const {
  if (vesh::Option<usize> pos = error_kind_.position())
    return vesh::fmt::write(f, "data provided contains an interior nul byte at pos {}"_f, *pos);
  return f.write_str("data provided is not nul terminated");
}

vesh::fmt::Result FromVecWithNulError::debug(vesh::fmt::Formatter& f) const {
  return f.debug_struct("FromVecWithNulError").field("error_kind", error_kind_).field("bytes", bytes_).finish();
}

vesh::fmt::Result IntoStringError::debug(vesh::fmt::Formatter& f) const {
  return f.debug_struct("IntoStringError").field("inner", inner_).field("error", error_).finish();
}

vesh::fmt::Result CStr::debug(vesh::fmt::Formatter& f) const {
  VORN_TRY(f.write_char(U'"'));
  // Escaping byte by byte means the contents need not be valid UTF-8.
  for (u8 b : to_bytes()) VORN_TRY(vesh::ascii::escape_default(b).display(f));
  return f.write_char(U'"');
}

// Reuses the target's block only when the lengths are equal, since a boxed slice cannot grow or
// shrink in place. Any other length replaces the target with a fresh copy.
void CStr::clone_into(CString& target) const {
  // A block of the same length takes the bytes in place.
  if (target.inner_.len() == len_) {
    std::memcpy(target.inner_.as_ptr(), ptr_, len_);
    return;
  }
  target = CString(*this);
}

// Even the empty string owns a block of one nul byte, so an inner_ of length zero marks a
// moved-from value.
CString::CString() : inner_(pilv::Vec<u8>{0}.into_boxed_slice()) {}

vesh::Result<CString, NulError> CString::new_(vesh::Slice<const u8> bytes) {
  // The extra byte leaves room for the nul that from_vec_unchecked appends, so the bytes need not
  // be moved again for it.
  pilv::Vec<u8> v = pilv::Vec<u8>::with_capacity(bytes.len() + 1);
  v.extend_from_slice(bytes);
  return new_(std::move(v));
}

// Any nul in the input is refused, even a last one, because the terminator is added here. The
// error takes the vector, so the caller's bytes are not lost.
vesh::Result<CString, NulError> CString::new_(pilv::Vec<u8>&& bytes) {
  pilv::Vec<u8> v = std::move(bytes);
  if (vesh::Option<usize> nul = sys::unix::memchr::memchr(0, v.as_slice()))
    return vesh::Err(NulError(*nul, std::move(v)));
  return vesh::Ok(from_vec_unchecked(std::move(v)));
}

// The bytes must hold no nul; nothing here checks it, and an earlier one would make C code see a
// shorter string.
CString CString::from_vec_unchecked(pilv::Vec<u8> bytes) {
  bytes.reserve_exact(1);
  bytes.push(0);
  return CString(std::move(bytes).into_boxed_slice());
}

vesh::Result<CString, FromVecWithNulError> CString::from_vec_with_nul(pilv::Vec<u8> bytes) {
  vesh::Option<usize> nul = sys::unix::memchr::memchr(0, bytes.as_slice());
  if (nul.is_none())
    return vesh::Err(FromVecWithNulError(FromBytesWithNulErrorKind::NotNulTerminated(), std::move(bytes)));
  // The first nul must also be the last byte. For "ab" plus a nul it is at 2 and the length is 3,
  // which passes; for "a", nul, "b", nul it is at 1 and the length is 4, which gives
  // InteriorNul(1).
  if (*nul + 1 != bytes.len())
    return vesh::Err(FromVecWithNulError(FromBytesWithNulErrorKind::InteriorNul(*nul), std::move(bytes)));
  return vesh::Ok(from_vec_with_nul_unchecked(std::move(bytes)));
}

CString CString::from_vec_with_nul_unchecked(pilv::Vec<u8> bytes) {
  return CString(std::move(bytes).into_boxed_slice());
}

// Takes back ownership of a block given out by into_raw. The length is measured anew from the
// first nul, so the string must not have been shortened or lengthened meanwhile, or it would no
// longer match the block.
CString CString::from_raw(char* ptr) {
  usize len = std::strlen(ptr) + 1;
  return CString(pilv::Box<u8[]>::from_raw_parts(reinterpret_cast<u8*>(ptr), len));
}

// Ownership passes to the caller, who gives the block back through from_raw so that it is freed
// the way it was allocated.
char* CString::into_raw() && {
  if (inner_.is_empty()) inner_ = pilv::Vec<u8>{0}.into_boxed_slice();  // moved from: hand out a real block
  return reinterpret_cast<char*>(pilv::Box<u8[]>::into_raw(std::move(inner_)));
}

pilv::Vec<u8> CString::into_bytes() && {
  pilv::Vec<u8> v = std::move(*this).into_bytes_with_nul();
  // Removes the terminator. The vector is never empty here, because into_bytes_with_nul supplies a
  // lone nul for a moved-from string.
  v.pop();
  return v;
}

pilv::Vec<u8> CString::into_bytes_with_nul() && {
  if (inner_.is_empty()) return pilv::Vec<u8>{0};
  return std::move(inner_).into_vec();
}

}  // namespace nusk::ffi
