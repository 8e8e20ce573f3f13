// The standard descriptors as bare streams.

#include "nusk/sys/unix/stdio.hpp"

#include <errno.h>
#include <sys/uio.h>
#include <unistd.h>

#include <limits>

#include "nusk/sys/unix/cvt.hpp"

namespace nusk::sys::unix::stdio {

namespace {

using detail::READ_LIMIT;
// IOV_MAX on Linux: more buffers make readv/writev fail with EINVAL.
constexpr usize MAX_IOV = 1024;

// Gives the smaller of the two: 1500 buffers against MAX_IOV become 1024, while 3 stay 3.
usize clamp(usize n, usize limit) { return n < limit ? n : limit; }

io::Result<usize> writev_fd(int fd, vesh::Slice<const io::IoSlice> bufs) {
  // IoSlice has the layout of iovec.
  const ::iovec* iov = reinterpret_cast<const ::iovec*>(bufs.as_ptr());
  // Clamping comes before the narrowing cast, so the count fits an int. Buffers past the first
  // 1024 are not offered to this call, and the returned byte count covers only what was written.
  ssize_t n = VORN_TRY(cvt(::writev(fd, iov, static_cast<int>(clamp(bufs.len(), MAX_IOV)))));
  return vesh::Ok(static_cast<usize>(n));
}

}  // namespace

io::Result<usize> Stdin::read(vesh::Slice<u8> buf) {
  // One call with no loop: the count may be short of the buffer, and 0 for a non-empty buffer
  // means end of input.
  ssize_t n = VORN_TRY(cvt(::read(STDIN_FILENO, buf.as_ptr(), clamp(buf.len(), READ_LIMIT))));
  return vesh::Ok(static_cast<usize>(n));
}

io::Result<usize> Stdin::read_vectored(vesh::Slice<io::IoSliceMut> bufs) {
  // The cast needs IoSliceMut to match iovec's layout too, since readv fills the buffers through
  // this array.
  const ::iovec* iov = reinterpret_cast<const ::iovec*>(bufs.as_ptr());
  ssize_t n = VORN_TRY(cvt(::readv(STDIN_FILENO, iov, static_cast<int>(clamp(bufs.len(), MAX_IOV)))));
  return vesh::Ok(static_cast<usize>(n));
}

io::Result<usize> Stdout::write_vectored(vesh::Slice<const io::IoSlice> bufs) { return writev_fd(STDOUT_FILENO, bufs); }
io::Result<usize> Stderr::write_vectored(vesh::Slice<const io::IoSlice> bufs) { return writev_fd(STDERR_FILENO, bufs); }

bool is_ebadf(const io::Error& e) {
  vesh::Option<vesh::i32> code = e.raw_os_error();
  // An error without an OS code gives false before the option is dereferenced.
  return code.is_some() && *code == EBADF;
}

}  // namespace nusk::sys::unix::stdio
