// `FileAttr`: what the kernel says about a file, and the calls that ask it.
//
//   using namespace nusk::sys::unix::fs;
//   FileAttr a = VORN_TRY(stat("/etc/hosts"));    // follows symbolic links
//   FileAttr l = VORN_TRY(lstat("/etc/mtab"));    // the link itself
//   a.size();  a.file_type().is_file();  a.perm().mode();
//   a.modified();                                  // Ok(SystemTime)
//   a.created();                                   // the birth time, when the kernel tells it
//
// The record comes from statx when the kernel and its filters allow it,
// which adds the birth time, and from the stat64 family otherwise. Whether
// statx works is learnt once per process, by one call that must fail with
// EFAULT; every later request is one system call of the right family. A
// NUL byte in a path fails with InvalidInput before any system call.
#pragma once

#include <sys/stat.h>

#include "nusk/io/error.hpp"
#include "nusk/sys/unix/fs/file_permissions.hpp"
#include "nusk/sys/unix/fs/file_type.hpp"
#include "nusk/time/system_time.hpp"
#include "vesh/config.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"

namespace nusk::path {
class Path;
}  // namespace nusk::path

namespace nusk::sys::unix::fs {

using vesh::i64;
using vesh::u32;
using vesh::u64;

// What only statx reports.
struct StatxExtraFields {
  // The fields the kernel filled (STATX_* bits).
  u32 stx_mask;
  i64 stx_btime_sec;
  u32 stx_btime_nsec;
};

class FileAttr {
 public:
  FileAttr(const struct stat64& stat, vesh::Option<StatxExtraFields> extra)
      : stat_(stat), statx_extra_fields_(extra) {}
  // A statx record: its fields in a zeroed stat64 (device numbers in the C
  // library's makedev encoding), its mask and its birth time. Made in place
  // inside a result (`vesh::Ok(FileAttr::FromStatx{&record})`), so the
  // record is not copied along the way.
  struct FromStatx {
    const struct statx* record;
  };
  VORN_EXPORT explicit FileAttr(FromStatx from);

  u64 size() const { return static_cast<u64>(stat_.st_size); }
  FilePermissions perm() const { return FilePermissions::from_mode(stat_.st_mode); }
  FileType file_type() const { return FileType(stat_.st_mode); }
  io::Result<nusk::time::SystemTime> modified() const { return vesh::Ok(system_time(stat_.st_mtim)); }
  io::Result<nusk::time::SystemTime> accessed() const { return vesh::Ok(system_time(stat_.st_atim)); }
  // The birth time; Other "creation time is not available for the
  // filesystem" when statx did not fill it, Other "creation time is not
  // available on this platform currently" when the record came from stat64.
  VORN_EXPORT io::Result<nusk::time::SystemTime> created() const;

  const struct stat64& as_stat() const& { return stat_; }
  const struct stat64& as_stat() && = delete;
  vesh::Option<StatxExtraFields> statx_extra_fields() const { return statx_extra_fields_; }

 private:
  static nusk::time::SystemTime system_time(const struct timespec& t) {
    return nusk::time::SystemTime(sys::unix::time::inner::SystemTime(sys::unix::time::Timespec(t.tv_sec, t.tv_nsec)));
  }

  struct stat64 stat_;
  vesh::Option<StatxExtraFields> statx_extra_fields_;
};

// statx(dirfd, path, flags) with every basic field asked for; None when
// this process has learnt that statx is not available.
VORN_EXPORT vesh::Option<io::Result<FileAttr>> try_statx(int dirfd, const char* path, int flags);
// Follows symbolic links.
VORN_EXPORT io::Result<FileAttr> stat(path::Path p);
// Describes a symbolic link itself.
VORN_EXPORT io::Result<FileAttr> lstat(path::Path p);

}  // namespace nusk::sys::unix::fs
