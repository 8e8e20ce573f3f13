// Opening files and the operations on an open file; reading links.

#include "nusk/sys/unix/fs/file.hpp"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <limits>

#include "nusk/path/path.hpp"
#include "nusk/sys/unix/cvt.hpp"
#include "nusk/sys/unix/fs/canonicalize.hpp"
#include "nusk/sys/unix/fs/readlink.hpp"
#include "nusk/sys_common/small_c_string.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/num/error.hpp"
#include "vesh/panicking.hpp"

namespace nusk::sys::unix::fs {

namespace {

io::Error einval() { return io::Error::from_raw_os_error(EINVAL); }

}  // namespace

// Append takes precedence over write: with read it gives O_RDWR | O_APPEND, without read O_WRONLY
// | O_APPEND, whether or not write_ is set. Options that ask for no access at all are refused with
// EINVAL.
io::Result<int> OpenOptions::get_access_mode() const {
  if (append_) return vesh::Ok((read_ ? O_RDWR : O_WRONLY) | O_APPEND);
  if (read_ && write_) return vesh::Ok(O_RDWR);
  if (write_) return vesh::Ok(O_WRONLY);
  if (read_) return vesh::Ok(O_RDONLY);
  return vesh::Err(einval());
}

// Creating or truncating needs write or append access. Append with truncate is refused too, except
// under create_new, where the file is new and there is nothing to cut.
io::Result<int> OpenOptions::get_creation_mode() const {
  if (!write_ && !append_) {
    if (truncate_ || create_ || create_new_) return vesh::Err(einval());
  } else if (append_ && truncate_ && !create_new_) {
    return vesh::Err(einval());
  }
  // O_EXCL makes the open fail when the name already exists, so create_ and truncate_ add nothing
  // here and are ignored.
  if (create_new_) return vesh::Ok(O_CREAT | O_EXCL);
  int mode = 0;
  if (create_) mode |= O_CREAT;
  if (truncate_) mode |= O_TRUNC;
  return vesh::Ok(mode);
}

io::Result<int> OpenOptions::open_flags() const {
  int access = VORN_TRY(get_access_mode());
  int creation = VORN_TRY(get_creation_mode());
  // The access bits are masked out of the custom flags, so these cannot change the mode chosen
  // above: custom O_RDWR on a read-only open still opens read-only.
  return vesh::Ok(O_CLOEXEC | access | creation | (custom_flags_ & ~O_ACCMODE));
}

vesh::fmt::Result OpenOptions::debug(vesh::fmt::Formatter& f) const {
  return f.debug_struct("OpenOptions")
      .field("read", read_)
      .field("write", write_)
      .field("append", append_)
      .field("truncate", truncate_)
      .field("create", create_)
      .field("create_new", create_new_)
      .field("custom_flags", custom_flags_)
      .field("mode", mode_)
      .finish();
}

io::Result<File> File::open(path::Path path, const OpenOptions& options) {
  return sys_common::small_c_string::run_path_with_cstr(
      path, [&](ffi::CStr c) -> io::Result<File> { return open_c(c, options); });
}

io::Result<File> File::open_c(ffi::CStr path, const OpenOptions& options) {
  int flags = VORN_TRY(options.open_flags());
  unsigned mode = options.creation_permissions();
  // The mode counts only when O_CREAT makes a new file, and the umask is applied to it.
  int fd = VORN_TRY(cvt_r([&] { return ::open64(path.as_ptr(), flags, mode); }));
  return vesh::Ok(File(fd::FileDesc(fd)));
}

io::Result<FileAttr> File::file_attr() const {
  int fd = fd_.raw();
  // The empty path with AT_EMPTY_PATH makes statx describe the descriptor itself. Only None,
  // meaning statx is unavailable, falls through to fstat64; an error from a working statx is
  // returned as it is.
  if (vesh::Option<io::Result<FileAttr>> r = try_statx(fd, "", AT_EMPTY_PATH)) return std::move(*r);
  struct stat64 st;
  VORN_TRY(cvt(::fstat64(fd, &st)));
  return vesh::Ok(FileAttr(st, vesh::None));
}

io::Result<void> File::fsync() const {
  VORN_TRY(cvt_r([&] { return ::fsync(fd_.raw()); }));
  return vesh::Ok();
}

io::Result<void> File::datasync() const {
  VORN_TRY(cvt_r([&] { return ::fdatasync(fd_.raw()); }));
  return vesh::Ok();
}

io::Result<void> File::truncate(u64 size) const {
  // A size of 2^63 or more would turn negative in the cast to off64_t, so it is refused before the
  // system call.
  if (size > static_cast<u64>(std::numeric_limits<off64_t>::max()))
    // The payload is the library's own integer-conversion error, so callers
    // can downcast to it.
    return vesh::Err(io::Error(io::ErrorKind::InvalidInput, vesh::num::TryFromIntError{}));
  VORN_TRY(cvt_r([&] { return ::ftruncate64(fd_.raw(), static_cast<off64_t>(size)); }));
  return vesh::Ok();
}

io::Result<u64> File::seek(io::SeekFrom pos) const {
  // Current keeps this value and the signed offset; the other tags replace what they need.
  int whence = SEEK_CUR;
  // A Start offset of 2^63 or more reaches the kernel as negative, and the
  // kernel refuses it.
  off64_t offset = pos.offset();
  switch (pos.tag()) {
    case io::SeekFrom::Tag::Start:
      whence = SEEK_SET;
      offset = static_cast<off64_t>(pos.start_offset());
      break;
    case io::SeekFrom::Tag::End:
      whence = SEEK_END;
      break;
    case io::SeekFrom::Tag::Current:
      break;
  }
  // The result is the new position from the start of the file: End with -10 on a 100-byte file
  // returns 90.
  off64_t n = VORN_TRY(cvt(::lseek64(fd_.raw(), offset, whence)));
  return vesh::Ok(static_cast<u64>(n));
}

// Both File objects share one file offset and one set of status flags, so a seek or read through
// one moves the other.
io::Result<File> File::duplicate() const {
  fd::FileDesc fd = VORN_TRY(fd_.duplicate());
  return vesh::Ok(File(std::move(fd)));
}

io::Result<void> File::set_permissions(FilePermissions perm) const {
  VORN_TRY(cvt_r([&] { return ::fchmod(fd_.raw(), static_cast<mode_t>(perm.mode())); }));
  return vesh::Ok();
}

vesh::fmt::Result File::debug(vesh::fmt::Formatter& f) const {
  int fd = fd_.raw();
  vesh::fmt::builders::DebugStruct b = f.debug_struct("File");
  b.field("fd", fd);

  // "/proc/self/fd/" and the number.
  char link[32] = "/proc/self/fd/";
  // The terminating NUL is left out, so n starts at 14. At most 10 digits follow, which fits the
  // 32 bytes.
  usize n = sizeof "/proc/self/fd/" - 1;
  char digits[12];
  usize d = 0;
  unsigned v = static_cast<unsigned>(fd);
  do {
    // Digits come out lowest first and are copied back in reverse: 42 is stored as '2', '4'. The
    // do loop gives descriptor 0 its one digit.
    digits[d++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (d > 0) link[n++] = digits[--d];
  io::Result<path::PathBuf> target = readlink(path::Path(std::string_view(link, n)));
  if (target.is_ok()) b.field("path", target.value_unchecked());

  int mode = ::fcntl(fd, F_GETFL);
  if (mode != -1) {
    // The access mode is a value, not a set of flags: O_RDONLY is 0 and cannot be tested as a bit.
    switch (mode & O_ACCMODE) {
      case O_RDONLY:
        b.field("read", true).field("write", false);
        break;
      case O_WRONLY:
        b.field("read", false).field("write", true);
        break;
      case O_RDWR:
        b.field("read", true).field("write", true);
        break;
      default:
        break;
    }
  }
  return b.finish();
}

io::Result<path::PathBuf> readlink(path::Path p) {
  return sys_common::small_c_string::run_path_with_cstr(p, [](ffi::CStr c) -> io::Result<path::PathBuf> {
    pilv::Vec<u8> buf = pilv::Vec<u8>::with_capacity(256);
    for (;;) {
      ssize_t n = VORN_TRY(cvt(::readlink(c.as_ptr(), reinterpret_cast<char*>(buf.as_mut_ptr()), buf.capacity())));
      usize count = static_cast<usize>(n);
      if (VORN_UNLIKELY(count > buf.capacity()))
        vesh::panicking::panic("readlink reported more bytes than it was given");
      // The length must be set before reserve, which counts from it: with 256 of 256 bytes used,
      // room for one more forces growth. Left at length 0, the buffer would stay the same size and
      // the loop would not end.
      buf.set_len(count);
      // A cut target is not reported by readlink, so a full buffer is ambiguous. A target of
      // exactly 256 bytes therefore takes a second round.
      if (count < buf.capacity()) {
        buf.shrink_to_fit();
        return vesh::Ok(path::PathBuf(ffi::OsString::from_vec(std::move(buf))));
      }
      // The target may have been cut: a buffer twice as large.
      buf.reserve(1);
    }
  });
}

io::Result<path::PathBuf> canonicalize(path::Path p) {
  return sys_common::small_c_string::run_path_with_cstr(p, [](ffi::CStr c) -> io::Result<path::PathBuf> {
    // Given a null buffer, realpath allocates the result with malloc, and it must be released with
    // free once the path has been built from it.
    char* resolved = ::realpath(c.as_ptr(), nullptr);
    if (resolved == nullptr) return vesh::Err(io::Error::last_os_error());
    path::PathBuf out{std::string_view(resolved)};
    ::free(resolved);
    return vesh::Ok(std::move(out));
  });
}

}  // namespace nusk::sys::unix::fs
