// Directory listing: `readdir` opens a directory stream, `ReadDir` walks
// it, and each `DirEntry` is one name in it.
//
//   using namespace nusk::sys::unix::fs;
//   ReadDir it = VORN_TRY(readdir("/etc"));
//   while (auto item = it.next()) {
//     DirEntry e = VORN_TRY(std::move(*item));
//     e.file_name();   e.file_type();   // the type from the listing, no system call
//   }
//   // Debug "ReadDir(\"/etc\")", "DirEntry(\"/etc/hosts\")"
//
// "." and ".." are never listed. The stream is shared: every entry holds a
// reference to it, so it stays open, and an entry's `metadata` keeps
// working, until the iterator and all its entries are gone. A read error
// is reported once; the iteration then ends.
#pragma once

#include <dirent.h>

#include "nusk/ffi/os_string.hpp"
#include "nusk/io/error.hpp"
#include "nusk/sys/unix/fs/file_attr.hpp"
#include "nusk/sys/unix/fs/file_type.hpp"
#include "pilv/sync/arc.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"

namespace nusk::path {
class Path;
class PathBuf;
}  // namespace nusk::path

namespace nusk::sys::unix::fs {

// The open stream and the path it was opened with; its layout is private.
struct InnerReadDir;

class DirEntry {
 public:
  // Only the part of the record the kernel filled moves.
  VORN_EXPORT DirEntry(DirEntry&& other) noexcept;
  VORN_EXPORT DirEntry& operator=(DirEntry&& other);
  DirEntry(const DirEntry&) = delete;
  DirEntry& operator=(const DirEntry&) = delete;
  VORN_EXPORT ~DirEntry();

  // The directory's path joined with the name.
  VORN_EXPORT path::PathBuf path() const;
  VORN_EXPORT ffi::OsString file_name() const;
  // The name, a view of this entry.
  ffi::OsStr name() const& { return ffi::OsStr(static_cast<const char*>(entry_.d_name)); }
  ffi::OsStr name() && = delete;
  // The entry itself, not what a symbolic link points at; the call is
  // relative to the open directory.
  VORN_EXPORT io::Result<FileAttr> metadata() const;
  // From the listing when the file system reports types; from lstat of
  // path() otherwise.
  VORN_EXPORT io::Result<FileType> file_type() const;
  vesh::u64 ino() const { return entry_.d_ino; }

  // "DirEntry(\"/etc/hosts\")".
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

 private:
  friend class ReadDir;
  DirEntry(const struct dirent64& entry, pilv::Arc<InnerReadDir> dir);

  struct dirent64 entry_;
  pilv::Arc<InnerReadDir> dir_;
};

class ReadDir {
 public:
  VORN_EXPORT ReadDir(ReadDir&& other) noexcept;
  VORN_EXPORT ReadDir& operator=(ReadDir&& other);
  ReadDir(const ReadDir&) = delete;
  ReadDir& operator=(const ReadDir&) = delete;
  VORN_EXPORT ~ReadDir();

  VORN_EXPORT vesh::Option<io::Result<DirEntry>> next();

  // "ReadDir(\"/etc\")": the path the listing was opened with.
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

 private:
  friend VORN_EXPORT io::Result<ReadDir> readdir(path::Path p);
  explicit ReadDir(pilv::Arc<InnerReadDir> inner);

  pilv::Arc<InnerReadDir> inner_;
  bool end_of_stream_;
};

// Opens the directory at `p` for listing.
VORN_EXPORT io::Result<ReadDir> readdir(path::Path p);

}  // namespace nusk::sys::unix::fs
