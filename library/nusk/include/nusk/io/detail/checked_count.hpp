// Checks of the counts that readers and writers return. Internal.
//
//   usize n = VORN_TRY(detail::checked_read(inner.read(buf), buf.len()));
//   usize m = VORN_TRY(detail::checked_write(inner.write(bytes), bytes.len()));
//
// A reader or writer is code the library did not write, and the count it
// returns decides which memory is handed out as data, moved or skipped. A
// count larger than the buffer it was given is impossible, so it panics
// here, where it arrives, before it reaches any arithmetic; the loops and
// adaptors above then only ever see counts that fit.
#pragma once

#include "nusk/io/error.hpp"
#include "vesh/config.hpp"
#include "vesh/panic/location.hpp"
#include "vesh/primitives.hpp"

namespace nusk::io::detail {

// "a reader reported {n} bytes read into a buffer of {len}"
[[noreturn]] VORN_EXPORT VORN_COLD void read_count_overflow(vesh::usize n, vesh::usize len, vesh::panic::Location loc);
// "a writer reported {n} bytes written from a buffer of {len}"
[[noreturn]] VORN_EXPORT VORN_COLD void write_count_overflow(vesh::usize n, vesh::usize len, vesh::panic::Location loc);

inline vesh::usize checked_read(vesh::usize n, vesh::usize len,
                                vesh::panic::Location loc = vesh::panic::Location::caller()) {
  if (VORN_UNLIKELY(n > len)) read_count_overflow(n, len, loc);
  return n;
}
inline Result<vesh::usize> checked_read(Result<vesh::usize> r, vesh::usize len,
                                        vesh::panic::Location loc = vesh::panic::Location::caller()) {
  if (r.is_ok()) (void)checked_read(r.value_unchecked(), len, loc);
  return r;
}
inline vesh::usize checked_write(vesh::usize n, vesh::usize len,
                                 vesh::panic::Location loc = vesh::panic::Location::caller()) {
  if (VORN_UNLIKELY(n > len)) write_count_overflow(n, len, loc);
  return n;
}
inline Result<vesh::usize> checked_write(Result<vesh::usize> r, vesh::usize len,
                                         vesh::panic::Location loc = vesh::panic::Location::caller()) {
  if (r.is_ok()) (void)checked_write(r.value_unchecked(), len, loc);
  return r;
}

}  // namespace nusk::io::detail
