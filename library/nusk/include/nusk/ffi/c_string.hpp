// `CString`: an owned C string, a block ending in its only NUL, and
// `Box<CStr>`, the same bytes in their boxed form.
//
//   using nusk::ffi::CString;
//   CString path = VORN_TRY(CString::new_("/etc/hosts"));   // NUL in the input: NulError
//   ::open(path.as_ptr(), O_RDONLY | O_CLOEXEC);
//   char* raw = std::move(path).into_raw();                  // for a C API that keeps it
//   CString back = CString::from_raw(raw);                   // taken back, freed here
//   auto text = std::move(back).into_string();               // Ok(String) without the NUL
//
// `new_` copies its input into one block of exactly the length plus one
// and searches it for a NUL with the C library's byte search. Borrows
// (`as_ptr`, `as_c_str`, the conversion to CStr, `as_bytes`) are refused on
// temporaries: `CString::new_(s).unwrap().as_ptr()` would hand out a pointer
// into a block freed at the end of the statement. Before the block is
// freed its first byte is overwritten with NUL, so a pointer kept too long
// reads as the empty string rather than as the old contents.
#pragma once

#include <compare>
#include <string_view>
#include <utility>

#include "nusk/ffi/c_str.hpp"
#include "nusk/ffi/from_vec_with_nul_error.hpp"
#include "nusk/ffi/nul_error.hpp"
#include "pilv/boxed/boxed_slice.hpp"
#include "pilv/string.hpp"
#include "pilv/vec.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/primitives.hpp"
#include "vesh/result.hpp"
#include "vesh/slice.hpp"
#include "vesh/str.hpp"

namespace nusk::ffi {

class IntoStringError;

class CString {
 public:
  // The empty C string: a block holding only the NUL.
  VORN_EXPORT CString();
  explicit CString(CStr s) : inner_(pilv::Vec<vesh::u8>::from(s.to_bytes_with_nul()).into_boxed_slice()) {}
  static CString from(CStr s) { return CString(s); }
  CString(const CString& other) : CString(other.as_c_str()) {}
  CString& operator=(const CString& other) {
    if (this != &other) other.as_c_str().clone_into(*this);
    return *this;
  }
  CString(CString&&) noexcept = default;
  CString& operator=(CString&& other) {
    if (this != &other) {
      CString old(std::move(*this));
      inner_ = std::move(other.inner_);
    }
    return *this;
  }
  ~CString() {
    if (!inner_.is_empty()) inner_.as_ptr()[0] = 0;
  }
  CString clone() const { return *this; }

  // A C string of `bytes` and a NUL, or NulError at the first NUL among them.
  VORN_EXPORT static vesh::Result<CString, NulError> new_(vesh::Slice<const vesh::u8> bytes);
  static vesh::Result<CString, NulError> new_(vesh::str text) { return new_(text.as_bytes()); }
  static vesh::Result<CString, NulError> new_(const char* text) { return new_(vesh::str(text).as_bytes()); }
  static vesh::Result<CString, NulError> new_(std::string_view text) {
    return new_(vesh::Slice<const vesh::u8>(reinterpret_cast<const vesh::u8*>(text.data()), text.size()));
  }
  // Takes the vector and adds the NUL to it.
  VORN_EXPORT static vesh::Result<CString, NulError> new_(pilv::Vec<vesh::u8>&& bytes);

  // Adds the NUL without looking for others; the caller guarantees there
  // are none.
  VORN_EXPORT static CString from_vec_unchecked(pilv::Vec<vesh::u8> bytes);
  // `bytes` must end in their only NUL.
  VORN_EXPORT static vesh::Result<CString, FromVecWithNulError> from_vec_with_nul(pilv::Vec<vesh::u8> bytes);
  VORN_EXPORT static CString from_vec_with_nul_unchecked(pilv::Vec<vesh::u8> bytes);
  // Takes back a pointer that `into_raw` handed out; its length is found
  // with strlen, so the C side must not have changed where the NUL is.
  VORN_EXPORT static CString from_raw(char* ptr);
  // Gives the block up to the caller, who returns it through from_raw.
  VORN_EXPORT char* into_raw() &&;

  // The text without the NUL; IntoStringError holding this C string when
  // the bytes are not UTF-8.
  vesh::Result<pilv::String, IntoStringError> into_string() &&;
  VORN_EXPORT pilv::Vec<vesh::u8> into_bytes() &&;
  VORN_EXPORT pilv::Vec<vesh::u8> into_bytes_with_nul() &&;
  pilv::Box<CStr> into_boxed_c_str() &&;

  CStr as_c_str() const& {
    if (VORN_UNLIKELY(inner_.is_empty())) return CStr();  // moved from
    return CStr::from_bytes_with_nul_unchecked(inner_);
  }
  CStr as_c_str() && = delete;
  operator CStr() const& { return as_c_str(); }
  operator CStr() && = delete;
  const char* as_ptr() const& { return as_c_str().as_ptr(); }
  const char* as_ptr() && = delete;
  vesh::Slice<const vesh::u8> as_bytes() const& { return as_c_str().to_bytes(); }
  vesh::Slice<const vesh::u8> as_bytes() && = delete;
  vesh::Slice<const vesh::u8> as_bytes_with_nul() const& { return as_c_str().to_bytes_with_nul(); }
  vesh::Slice<const vesh::u8> as_bytes_with_nul() && = delete;

  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return as_c_str().debug(f); }
  friend bool operator==(const CString& a, const CString& b) { return a.as_c_str() == b.as_c_str(); }
  friend std::strong_ordering operator<=>(const CString& a, const CString& b) {
    return a.as_c_str() <=> b.as_c_str();
  }

 private:
  friend class CStr;
  explicit CString(pilv::Box<vesh::u8[]> inner) : inner_(std::move(inner)) {}

  // The bytes and the NUL; empty only after a move.
  pilv::Box<vesh::u8[]> inner_;
};

inline CString CStr::to_owned() const { return CString(*this); }

}  // namespace nusk::ffi

namespace pilv::boxed {

// The bytes of a C string and its NUL in a block of exactly their length.
template <>
class Box<nusk::ffi::CStr> {
 public:
  // The empty C string.
  Box() : bytes_(pilv::Vec<vesh::u8>{0}.into_boxed_slice()) {}
  static Box from(nusk::ffi::CStr s) {
    return Box(pilv::Vec<vesh::u8>::from(s.to_bytes_with_nul()).into_boxed_slice());
  }
  static Box from_boxed_bytes_with_nul(Box<vesh::u8[]> bytes) { return Box(std::move(bytes)); }
  Box clone() const { return from(as_c_str()); }

  nusk::ffi::CStr as_c_str() const& {
    if (VORN_UNLIKELY(bytes_.is_empty())) return nusk::ffi::CStr();  // moved from
    return nusk::ffi::CStr::from_bytes_with_nul_unchecked(bytes_);
  }
  nusk::ffi::CStr as_c_str() && = delete;
  operator nusk::ffi::CStr() const& { return as_c_str(); }
  operator nusk::ffi::CStr() && = delete;
  // The same block as a CString, no copy.
  nusk::ffi::CString into_c_string() && {
    if (bytes_.is_empty()) return nusk::ffi::CString();
    return nusk::ffi::CString::from_vec_with_nul_unchecked(std::move(bytes_).into_vec());
  }

  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return as_c_str().debug(f); }
  friend bool operator==(const Box& a, const Box& b) { return a.as_c_str() == b.as_c_str(); }

 private:
  explicit Box(Box<vesh::u8[]> bytes) : bytes_(std::move(bytes)) {}
  Box<vesh::u8[]> bytes_;
};

}  // namespace pilv::boxed

namespace nusk::ffi {

inline pilv::Box<CStr> CString::into_boxed_c_str() && {
  if (inner_.is_empty()) return pilv::Box<CStr>();
  return pilv::Box<CStr>::from_boxed_bytes_with_nul(std::move(inner_));
}

}  // namespace nusk::ffi

#include "nusk/ffi/into_string_error.hpp"
