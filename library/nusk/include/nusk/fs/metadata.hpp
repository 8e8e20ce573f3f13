// `Metadata`: what the file system says about a file, from `fs::metadata`,
// `fs::symlink_metadata`, `File::metadata` or `DirEntry::metadata`.
//
//   nusk::fs::Metadata m = VORN_TRY(nusk::fs::metadata("/etc/hosts"));   // follows links
//   m.is_file();  m.len();  m.permissions().readonly();
//   m.modified();                                  // Ok(SystemTime)
//   m.created();                                   // Err when the kernel does not tell
//   m.ino();  m.mode();  m.nlink();  m.uid();  m.mtime();  m.blocks();   // the raw fields
//   VORN_TRY(nusk::fs::symlink_metadata(link)).file_type().is_symlink(); // the link itself
//
// The raw accessors return the fields of the C `stat64` record unchanged;
// `as_raw_stat` gives the record. The `st_` forms of the access,
// modification and status-change seconds end in an underscore
// (`st_atime_`): <sys/stat.h> defines `st_atime` and its siblings as macros.
#pragma once

#include <sys/stat.h>

#include "nusk/fs/file_type.hpp"
#include "nusk/fs/permissions.hpp"
#include "nusk/io/error.hpp"
#include "nusk/path/path.hpp"
#include "nusk/sys/unix/fs/file_attr.hpp"
#include "nusk/time/system_time.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/primitives.hpp"

namespace nusk::fs {

using vesh::i64;
using vesh::u32;
using vesh::u64;

class Metadata {
 public:
  explicit Metadata(sys::unix::fs::FileAttr inner) : inner_(inner) {}

  FileType file_type() const { return FileType(inner_.file_type()); }
  bool is_dir() const { return inner_.file_type().is_dir(); }
  bool is_file() const { return inner_.file_type().is_file(); }
  u64 len() const { return inner_.size(); }
  Permissions permissions() const { return Permissions(inner_.perm()); }
  io::Result<time::SystemTime> modified() const { return inner_.modified(); }
  io::Result<time::SystemTime> accessed() const { return inner_.accessed(); }
  // Other "creation time is not available for the filesystem" when the file
  // system keeps no birth time, Other "creation time is not available on
  // this platform currently" when the kernel cannot report one.
  io::Result<time::SystemTime> created() const { return inner_.created(); }

  u64 dev() const { return st().st_dev; }
  u64 ino() const { return st().st_ino; }
  u32 mode() const { return st().st_mode; }
  u64 nlink() const { return st().st_nlink; }
  u32 uid() const { return st().st_uid; }
  u32 gid() const { return st().st_gid; }
  u64 rdev() const { return st().st_rdev; }
  u64 size() const { return static_cast<u64>(st().st_size); }
  i64 atime() const { return st().st_atim.tv_sec; }
  i64 atime_nsec() const { return st().st_atim.tv_nsec; }
  i64 mtime() const { return st().st_mtim.tv_sec; }
  i64 mtime_nsec() const { return st().st_mtim.tv_nsec; }
  i64 ctime() const { return st().st_ctim.tv_sec; }
  i64 ctime_nsec() const { return st().st_ctim.tv_nsec; }
  u64 blksize() const { return static_cast<u64>(st().st_blksize); }
  u64 blocks() const { return static_cast<u64>(st().st_blocks); }

  const struct stat64& as_raw_stat() const& { return st(); }
  const struct stat64& as_raw_stat() && = delete;
  u64 st_dev() const { return dev(); }
  u64 st_ino() const { return ino(); }
  u32 st_mode() const { return mode(); }
  u64 st_nlink() const { return nlink(); }
  u32 st_uid() const { return uid(); }
  u32 st_gid() const { return gid(); }
  u64 st_rdev() const { return rdev(); }
  u64 st_size() const { return size(); }
  i64 st_atime_() const { return atime(); }
  i64 st_atime_nsec() const { return atime_nsec(); }
  i64 st_mtime_() const { return mtime(); }
  i64 st_mtime_nsec() const { return mtime_nsec(); }
  i64 st_ctime_() const { return ctime(); }
  i64 st_ctime_nsec() const { return ctime_nsec(); }
  u64 st_blksize() const { return blksize(); }
  u64 st_blocks() const { return blocks(); }

  const sys::unix::fs::FileAttr& as_inner() const& { return inner_; }
  const sys::unix::fs::FileAttr& as_inner() && = delete;

  // "Metadata { file_type: .., is_dir: .., is_file: .., permissions: ..,
  // modified: Ok(..), accessed: Ok(..), created: Ok(..) or Err(..) }".
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

 private:
  const struct stat64& st() const { return inner_.as_stat(); }
  sys::unix::fs::FileAttr inner_;
};

// The metadata of what `path` names, following symbolic links.
template <path::AsPath P>
io::Result<Metadata> metadata(const P& path) {
  return path::as_path(path).metadata();
}
// The metadata of `path` itself, a symbolic link included.
template <path::AsPath P>
io::Result<Metadata> symlink_metadata(const P& path) {
  return path::as_path(path).symlink_metadata();
}

}  // namespace nusk::fs
