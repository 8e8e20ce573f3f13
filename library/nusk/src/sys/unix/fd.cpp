// Transfers and flags of an owned descriptor.

#include "nusk/sys/unix/fd.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <limits>

#include "nusk/sys/unix/cvt.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/num.hpp"

namespace nusk::sys::unix::fd {

namespace {

// A larger count would not fit the signed result of read and write.
constexpr usize READ_LIMIT = static_cast<usize>(std::numeric_limits<ssize_t>::max());
// IOV_MAX on Linux: more buffers make readv and writev fail with EINVAL.
constexpr usize MAX_IOV = 1024;

usize clamp(usize n, usize limit) { return n < limit ? n : limit; }

io::Result<usize> count(ssize_t n) {
  if (VORN_UNLIKELY(n == -1)) return vesh::Err(io::Error::last_os_error());
  return vesh::Ok(static_cast<usize>(n));
}

}  // namespace

FileDesc::~FileDesc() {
  // The descriptor is released even when close reports an error, so there
  // is nothing to do with one.
  if (fd_ >= 0) (void)::close(fd_);
}

io::Result<usize> FileDesc::read(vesh::Slice<u8> buf) const {
  return count(::read(fd_, buf.as_ptr(), clamp(buf.len(), READ_LIMIT)));
}

io::Result<usize> FileDesc::read_vectored(vesh::Slice<io::IoSliceMut> bufs) const {
  // IoSliceMut has the layout of iovec.
  const ::iovec* iov = reinterpret_cast<const ::iovec*>(bufs.as_ptr());
  return count(::readv(fd_, iov, static_cast<int>(clamp(bufs.len(), MAX_IOV))));
}

io::Result<usize> FileDesc::read_to_end(pilv::Vec<u8>& buf) const {
  // The loop reads through a ReadRef, which takes a mutable reader; the
  // reads themselves leave this object as it is.
  return io::detail::default_read_to_end(io::ReadRef(const_cast<FileDesc&>(*this)), buf);
}

io::Result<usize> FileDesc::read_at(vesh::Slice<u8> buf, u64 offset) const {
  return count(::pread64(fd_, buf.as_ptr(), clamp(buf.len(), READ_LIMIT), static_cast<off64_t>(offset)));
}

io::Result<usize> FileDesc::write(vesh::Slice<const u8> buf) const {
  return count(::write(fd_, buf.as_ptr(), clamp(buf.len(), READ_LIMIT)));
}

io::Result<usize> FileDesc::write_vectored(vesh::Slice<const io::IoSlice> bufs) const {
  const ::iovec* iov = reinterpret_cast<const ::iovec*>(bufs.as_ptr());
  return count(::writev(fd_, iov, static_cast<int>(clamp(bufs.len(), MAX_IOV))));
}

io::Result<usize> FileDesc::write_at(vesh::Slice<const u8> buf, u64 offset) const {
  return count(::pwrite64(fd_, buf.as_ptr(), clamp(buf.len(), READ_LIMIT), static_cast<off64_t>(offset)));
}

io::Result<bool> FileDesc::get_cloexec() const {
  int flags = VORN_TRY(cvt(::fcntl(fd_, F_GETFD)));
  return vesh::Ok((flags & FD_CLOEXEC) != 0);
}

io::Result<void> FileDesc::set_cloexec() const {
  int previous = VORN_TRY(cvt(::fcntl(fd_, F_GETFD)));
  if ((previous & FD_CLOEXEC) == 0) VORN_TRY(cvt(::fcntl(fd_, F_SETFD, previous | FD_CLOEXEC)));
  return vesh::Ok();
}

io::Result<void> FileDesc::set_nonblocking(bool nonblocking) const {
  int value = nonblocking ? 1 : 0;
  VORN_TRY(cvt(::ioctl(fd_, FIONBIO, &value)));
  return vesh::Ok();
}

io::Result<FileDesc> FileDesc::duplicate() const {
  int fd = VORN_TRY(cvt(::fcntl(fd_, F_DUPFD_CLOEXEC, 0)));
  return vesh::Ok(FileDesc(fd));
}

vesh::fmt::Result FileDesc::debug(vesh::fmt::Formatter& f) const {
  return f.debug_struct("FileDesc").field("fd", fd_).finish();
}

}  // namespace nusk::sys::unix::fd
