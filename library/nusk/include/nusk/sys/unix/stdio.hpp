// The standard descriptors 0, 1 and 2 as bare streams: `Stdin`, `Stdout`,
// `Stderr`. Each operation is one system call on the descriptor.
//
//   nusk::sys::unix::stdio::Stdout out;
//   vesh::usize n = VORN_TRY(out.write(bytes));   // one write(2) on descriptor 1
//
// They own nothing and never close their descriptor. Lengths are clamped to
// what the kernel takes in one call (a count fits a signed word; at most
// 1024 buffers to readv/writev), so a huge request is a short transfer, not
// an error. `Interrupted` is returned to the caller, whose loops retry it.
// These are the layer under the standard streams of nusk/io/stdio.hpp,
// which add buffering, locking and the rule for closed descriptors.
#pragma once

#include <unistd.h>

#include <limits>

#include "nusk/io/error.hpp"
#include "nusk/io/io_slice.hpp"
#include "nusk/io/read.hpp"
#include "nusk/io/write.hpp"
#include "vesh/config.hpp"
#include "vesh/slice.hpp"

namespace nusk::sys::unix::stdio {

using vesh::u8;
using vesh::usize;

class Stdin : public io::Read<Stdin> {
 public:
  VORN_EXPORT io::Result<usize> read(vesh::Slice<u8> buf);
  VORN_EXPORT io::Result<usize> read_vectored(vesh::Slice<io::IoSliceMut> bufs);
  // The default zeroing initializer stays: this reader hands its buffer to
  // the kernel, but the raw standard input above it is what says so.
};

namespace detail {
// A larger count would not fit the signed result of read/write.
inline constexpr usize READ_LIMIT = static_cast<usize>(std::numeric_limits<ssize_t>::max());

// Inline: every line printed to standard output ends here.
inline io::Result<usize> write_fd(int fd, vesh::Slice<const u8> buf) {
  ssize_t n = ::write(fd, buf.as_ptr(), buf.len() < READ_LIMIT ? buf.len() : READ_LIMIT);
  if (VORN_UNLIKELY(n < 0)) return vesh::Err(io::Error::last_os_error());
  return vesh::Ok(static_cast<usize>(n));
}
}  // namespace detail

class Stdout : public io::Write<Stdout> {
 public:
  io::Result<usize> write(vesh::Slice<const u8> buf) { return detail::write_fd(STDOUT_FILENO, buf); }
  VORN_EXPORT io::Result<usize> write_vectored(vesh::Slice<const io::IoSlice> bufs);
  bool is_write_vectored() const { return true; }
  io::Result<void> flush() { return vesh::Ok(); }
};

class Stderr : public io::Write<Stderr> {
 public:
  io::Result<usize> write(vesh::Slice<const u8> buf) { return detail::write_fd(STDERR_FILENO, buf); }
  VORN_EXPORT io::Result<usize> write_vectored(vesh::Slice<const io::IoSlice> bufs);
  bool is_write_vectored() const { return true; }
  io::Result<void> flush() { return vesh::Ok(); }
};

// Whether `e` says the descriptor is not open (EBADF).
VORN_EXPORT bool is_ebadf(const io::Error& e);

// The read-ahead of the buffered standard input.
inline constexpr usize STDIN_BUF_SIZE = 8 * 1024;

}  // namespace nusk::sys::unix::stdio
