// File attributes from statx, with the stat64 family behind it.

#include "nusk/sys/unix/fs/file_attr.hpp"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "nusk/path/path.hpp"
#include "nusk/sys/unix/cvt.hpp"
#include "nusk/sys/unix/os.hpp"
#include "nusk/sys_common/small_c_string.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/num.hpp"

namespace nusk::sys::unix::fs {

namespace {

// Whether statx works here: not yet probed, unavailable, available. Racing
// first calls each probe and store the same answer.
enum : vesh::u8 { STATX_UNPROBED = 0, STATX_UNAVAILABLE = 1, STATX_AVAILABLE = 2 };
constinit std::atomic<vesh::u8> STATX_STATE{STATX_UNPROBED};

// Every basic field; the birth time rides along when the file system has it.
constexpr unsigned STATX_BASIC_MASK = 0xFFF;

long raw_statx(int dirfd, const char* path, int flags, unsigned mask, struct statx* buf) {
  return ::syscall(SYS_statx, dirfd, path, flags, mask, buf);
}

}  // namespace

vesh::Option<io::Result<FileAttr>> try_statx(int dirfd, const char* path, int flags) {
  vesh::u8 state = STATX_STATE.load(std::memory_order_relaxed);
  if (state == STATX_UNAVAILABLE) return vesh::None;
  if (state == STATX_UNPROBED) {
    // A working statx refuses a null buffer with EFAULT. Anything else
    // (ENOSYS from an old kernel, EPERM from a filter that denies it, even
    // success) means it cannot be relied on.
    long r = raw_statx(0, nullptr, 0, STATX_BASIC_MASK, nullptr);
    if (r != -1 || os::errno_() != EFAULT) {
      STATX_STATE.store(STATX_UNAVAILABLE, std::memory_order_relaxed);
      return vesh::None;
    }
    STATX_STATE.store(STATX_AVAILABLE, std::memory_order_relaxed);
  }

  // The kernel writes the whole record (unused fields as zero) when the
  // call succeeds, and nothing is read from it when the call fails.
  struct statx buf;
  if (raw_statx(dirfd, path, flags, STATX_BASIC_MASK, &buf) == -1)
    return io::Result<FileAttr>(vesh::Err(io::Error::last_os_error()));

  return io::Result<FileAttr>(vesh::Ok(FileAttr::FromStatx{&buf}));
}

FileAttr::FileAttr(FromStatx from) : stat_{} {
  const struct statx& buf = *from.record;
  stat_.st_dev = makedev(buf.stx_dev_major, buf.stx_dev_minor);
  stat_.st_ino = buf.stx_ino;
  stat_.st_nlink = buf.stx_nlink;
  stat_.st_mode = buf.stx_mode;
  stat_.st_uid = buf.stx_uid;
  stat_.st_gid = buf.stx_gid;
  stat_.st_rdev = makedev(buf.stx_rdev_major, buf.stx_rdev_minor);
  stat_.st_size = static_cast<off64_t>(buf.stx_size);
  stat_.st_blksize = static_cast<blksize_t>(buf.stx_blksize);
  stat_.st_blocks = static_cast<blkcnt64_t>(buf.stx_blocks);
  stat_.st_atim.tv_sec = buf.stx_atime.tv_sec;
  stat_.st_atim.tv_nsec = buf.stx_atime.tv_nsec;
  stat_.st_mtim.tv_sec = buf.stx_mtime.tv_sec;
  stat_.st_mtim.tv_nsec = buf.stx_mtime.tv_nsec;
  stat_.st_ctim.tv_sec = buf.stx_ctime.tv_sec;
  stat_.st_ctim.tv_nsec = buf.stx_ctime.tv_nsec;
  statx_extra_fields_ = StatxExtraFields{buf.stx_mask, buf.stx_btime.tv_sec, buf.stx_btime.tv_nsec};
}

io::Result<FileAttr> stat(path::Path p) {
  return sys_common::small_c_string::run_path_with_cstr(p, [](ffi::CStr c) -> io::Result<FileAttr> {
    if (vesh::Option<io::Result<FileAttr>> r = try_statx(AT_FDCWD, c.as_ptr(), 0)) return std::move(*r);
    struct stat64 st;
    VORN_TRY(cvt(::stat64(c.as_ptr(), &st)));
    return vesh::Ok(FileAttr(st, vesh::None));
  });
}

io::Result<FileAttr> lstat(path::Path p) {
  return sys_common::small_c_string::run_path_with_cstr(p, [](ffi::CStr c) -> io::Result<FileAttr> {
    if (vesh::Option<io::Result<FileAttr>> r = try_statx(AT_FDCWD, c.as_ptr(), AT_SYMLINK_NOFOLLOW))
      return std::move(*r);
    struct stat64 st;
    VORN_TRY(cvt(::lstat64(c.as_ptr(), &st)));
    return vesh::Ok(FileAttr(st, vesh::None));
  });
}

io::Result<nusk::time::SystemTime> FileAttr::created() const {
  if (statx_extra_fields_.is_none())
    return vesh::Err(io::Error(io::ErrorKind::Other, "creation time is not available on this platform currently"));
  const StatxExtraFields& extra = *statx_extra_fields_;
  if ((extra.stx_mask & STATX_BTIME) == 0)
    return vesh::Err(io::Error(io::ErrorKind::Other, "creation time is not available for the filesystem"));
  return vesh::Ok(nusk::time::SystemTime(sys::unix::time::inner::SystemTime(
      sys::unix::time::Timespec(extra.stx_btime_sec, static_cast<vesh::i64>(extra.stx_btime_nsec)))));
}

vesh::fmt::Result FileType::debug(vesh::fmt::Formatter& f) const {
  return f.debug_struct("FileType").field("mode", mode_).finish();
}

vesh::fmt::Result FilePermissions::debug(vesh::fmt::Formatter& f) const {
  return f.debug_struct("FilePermissions").field("mode", mode_).finish();
}

}  // namespace nusk::sys::unix::fs
