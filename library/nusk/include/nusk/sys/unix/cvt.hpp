// `cvt` and `cvt_r`: a C call's return value as an I/O result.
//
//   using nusk::sys::unix::cvt;
//   using nusk::sys::unix::cvt_r;
//   vesh::isize n = VORN_TRY(cvt(::write(fd, buf, len)));         // -1 becomes errno
//   int fd = VORN_TRY(cvt_r([&] { return ::open64(path, flags, mode); }));
//
// `cvt` turns exactly -1 into the Os error of the calling thread's errno,
// read at once, and passes every other value through, negative ones
// included. `cvt_r` runs its operation again for as long as it fails with
// EINTR. Only calls whose interruption the caller could do nothing with use
// `cvt_r`; a `read` or `write` goes through `cvt`, so an interruption
// reaches the caller, whose transfer loop retries it.
#pragma once

#include <concepts>
#include <type_traits>

#include "nusk/io/error.hpp"
#include "vesh/result.hpp"

namespace nusk::sys::unix {

// The return types of C calls: int and the pointer-sized ssize_t.
template <class T>
concept CvtInt = std::signed_integral<T> && (sizeof(T) == 4 || sizeof(T) == 8);

template <CvtInt T>
io::Result<T> cvt(T value) {
  if (VORN_UNLIKELY(value == -1)) return vesh::Err(io::Error::last_os_error());
  return vesh::Ok(value);
}

// `operation` is any callable without arguments that returns a C call's
// value; it is called again after each EINTR, with no bound.
template <class F>
  requires CvtInt<std::invoke_result_t<F&>>
io::Result<std::invoke_result_t<F&>> cvt_r(F&& operation) {
  for (;;) {
    io::Result<std::invoke_result_t<F&>> r = cvt(operation());
    if (r.is_ok() || r.error_unchecked().kind() != io::ErrorKind::Interrupted) return r;
  }
}

}  // namespace nusk::sys::unix
