// Bytes handed to the C library as a NUL-terminated C string, without a
// heap allocation for the common short ones.
//
//   using nusk::sys_common::small_c_string::run_path_with_cstr;
//   return run_path_with_cstr(path, [&](nusk::ffi::CStr p) -> nusk::io::Result<int> {
//     return cvt(::unlink(p.as_ptr()));
//   });
//
// The bytes are copied with a NUL after them, into a stack buffer when they
// are shorter than 384 bytes and into a new CString otherwise; the copy
// lives for the call. Bytes holding a NUL fail with InvalidInput "data
// provided contains a nul byte" and the function is never called, so no
// system call sees a truncated name.
#pragma once

#include <cstring>
#include <type_traits>
#include <utility>

#include "nusk/ffi/c_string.hpp"
#include "nusk/ffi/nul_error.hpp"
#include "nusk/io/error.hpp"
#include "nusk/path/path.hpp"
#include "nusk/sys/unix/memchr.hpp"
#include "vesh/primitives.hpp"
#include "vesh/result.hpp"
#include "vesh/slice.hpp"

namespace nusk::sys_common::small_c_string {

inline constexpr vesh::usize MAX_STACK_ALLOCATION = 384;

template <class F>
std::invoke_result_t<F&, ffi::CStr> run_with_cstr(vesh::Slice<const vesh::u8> bytes, F&& f) {
  if (sys::unix::memchr::memchr(0, bytes).is_some()) return vesh::Err(ffi::nul_io_error());
  if (bytes.len() < MAX_STACK_ALLOCATION) {
    vesh::u8 buf[MAX_STACK_ALLOCATION];
    if (!bytes.is_empty()) std::memcpy(buf, bytes.as_ptr(), bytes.len());
    buf[bytes.len()] = 0;
    return f(ffi::CStr::from_bytes_with_nul_unchecked(vesh::Slice<const vesh::u8>(buf, bytes.len() + 1)));
  }
  pilv::Vec<vesh::u8> copy = pilv::Vec<vesh::u8>::with_capacity(bytes.len() + 1);
  copy.extend_from_slice(bytes);
  ffi::CString owned = ffi::CString::from_vec_unchecked(std::move(copy));
  return f(owned.as_c_str());
}

template <class F>
std::invoke_result_t<F&, ffi::CStr> run_path_with_cstr(path::Path p, F&& f) {
  return run_with_cstr(p.as_bytes(), std::forward<F>(f));
}

}  // namespace nusk::sys_common::small_c_string
