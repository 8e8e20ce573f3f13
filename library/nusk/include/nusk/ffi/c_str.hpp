// `CStr`: a borrowed C string, the bytes of a NUL-terminated string
// including the terminator, with no other NUL among them.
//
//   using nusk::ffi::CStr;
//   CStr s = CStr::from_ptr(getenv("HOME"));             // length by strlen
//   CStr t = CStr::from_bytes_with_nul(bytes).unwrap();  // checked: one NUL, at the end
//   s.as_ptr();                                          // for the C library
//   s.to_bytes();                                        // without the NUL
//   s.to_str();                                          // Ok(str) when UTF-8
//   t.slice_from(3);                                     // the C string from byte 3 on
//   format("{:?}"_f, t);                                 // "a\xff": quoted, ASCII escapes
//
// The owned form is `CString` (nusk/ffi/c_string.hpp).
#pragma once

#include <compare>
#include <cstring>
#include <initializer_list>

#include "nusk/ffi/from_bytes_with_nul_error.hpp"
#include "nusk/sys/unix/memchr.hpp"
#include "pilv/borrow/cow.hpp"
#include "pilv/string.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/panic/location.hpp"
#include "vesh/panicking.hpp"
#include "vesh/primitives.hpp"
#include "vesh/result.hpp"
#include "vesh/slice.hpp"
#include "vesh/str.hpp"

namespace nusk::ffi {

class CString;

class CStr {
 public:
  // The empty C string.
  constexpr CStr() : ptr_(""), len_(1) {}
  // The C string at `ptr`, up to and including its NUL.
  static CStr from_ptr(const char* ptr) { return CStr(ptr, std::strlen(ptr) + 1); }
  // `bytes` must end in their only NUL.
  static vesh::Result<CStr, FromBytesWithNulError> from_bytes_with_nul(vesh::Slice<const vesh::u8> bytes) {
    vesh::Option<vesh::usize> nul = sys::unix::memchr::memchr(0, bytes);
    if (nul.is_none()) return vesh::Err(FromBytesWithNulError(FromBytesWithNulErrorKind::NotNulTerminated()));
    if (*nul + 1 != bytes.len())
      return vesh::Err(FromBytesWithNulError(FromBytesWithNulErrorKind::InteriorNul(*nul)));
    return vesh::Ok(from_bytes_with_nul_unchecked(bytes));
  }
  // The caller guarantees that `bytes` end in their only NUL.
  static CStr from_bytes_with_nul_unchecked(vesh::Slice<const vesh::u8> bytes) {
    return CStr(reinterpret_cast<const char*>(bytes.as_ptr()), bytes.len());
  }
  // The view would outlive a braced list.
  static vesh::Result<CStr, FromBytesWithNulError> from_bytes_with_nul(std::initializer_list<vesh::u8> bytes) = delete;
  static CStr from_bytes_with_nul_unchecked(std::initializer_list<vesh::u8> bytes) = delete;

  const char* as_ptr() const { return ptr_; }
  // The bytes without the NUL.
  vesh::Slice<const vesh::u8> to_bytes() const {
    return vesh::Slice<const vesh::u8>(reinterpret_cast<const vesh::u8*>(ptr_), len_ - 1);
  }
  vesh::Slice<const vesh::u8> to_bytes_with_nul() const {
    return vesh::Slice<const vesh::u8>(reinterpret_cast<const vesh::u8*>(ptr_), len_);
  }

  // The bytes without the NUL as text, when they are UTF-8.
  vesh::Result<vesh::str, vesh::str_::Utf8Error> to_str() const { return vesh::str_::from_utf8(to_bytes()); }
  pilv::Cow<vesh::str> to_string_lossy() const { return pilv::String::from_utf8_lossy(to_bytes()); }
  CString to_owned() const;
  // Copies into `target`, reusing its block when it has the same length.
  VORN_EXPORT void clone_into(CString& target) const;

  // The C string from byte `start` on (just the NUL when `start` is the
  // position of the NUL); panics with "index out of bounds: the len is {}
  // but the index is {}", the length counting the NUL, unless `start` lies
  // before the end.
  CStr slice_from(vesh::usize start, vesh::panic::Location loc = vesh::panic::Location::caller()) const {
    if (VORN_UNLIKELY(start >= len_)) vesh::panicking::panic_bounds_check(start, len_, loc);
    return CStr(ptr_ + start, len_ - start);
  }

  // The bytes without the NUL, compared as unsigned values.
  friend bool operator==(CStr a, CStr b) { return a.len_ == b.len_ && std::memcmp(a.ptr_, b.ptr_, a.len_) == 0; }
  friend std::strong_ordering operator<=>(CStr a, CStr b) {
    vesh::usize n = (a.len_ < b.len_ ? a.len_ : b.len_) - 1;
    int c = std::memcmp(a.ptr_, b.ptr_, n);
    if (c != 0) return c < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
    return a.len_ <=> b.len_;
  }

  // Quoted, each byte in its ASCII escape: \t \r \n, a backslash before
  // quotes and backslashes, \x and two lower-case hexadecimal digits for
  // anything else outside printable ASCII.
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

 private:
  constexpr CStr(const char* ptr, vesh::usize len_with_nul) : ptr_(ptr), len_(len_with_nul) {}

  const char* ptr_;
  // Counts the NUL, so it is at least 1.
  vesh::usize len_;
};

}  // namespace nusk::ffi

#include "nusk/ffi/c_string.hpp"
