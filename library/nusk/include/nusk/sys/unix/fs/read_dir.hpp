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
#include <sys/stat.h>

#include <cstring>
#include <utility>

#include "nusk/ffi/os_string.hpp"
#include "nusk/io/error.hpp"
#include "nusk/path/path.hpp"
#include "nusk/path/path_buf.hpp"
#include "nusk/sys/unix/fs/file_attr.hpp"
#include "nusk/sys/unix/fs/file_type.hpp"
#include "pilv/sync/arc.hpp"
#include "vesh/panicking.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"

namespace nusk::sys::unix::fs {

// The open stream; closing ignores its result.
class Dir {
 public:
  explicit Dir(DIR* dirp) : dirp_(dirp) {}
  Dir(const Dir&) = delete;
  Dir& operator=(const Dir&) = delete;
  ~Dir() { (void)::closedir(dirp_); }
  DIR* get() const { return dirp_; }

 private:
  DIR* dirp_;
};

// What the iterator and every entry share: the stream and the path it was
// opened with.
struct InnerReadDir {
  InnerReadDir(DIR* stream, path::PathBuf opened) : dirp(stream), root(std::move(opened)) {}
  Dir dirp;
  path::PathBuf root;
};

class DirEntry {
 public:
  // Only the bytes of the record the kernel filled moves.
  DirEntry(DirEntry&& other) noexcept : dir_(std::move(other.dir_)) { move_record(entry_, other.entry_); }
  DirEntry& operator=(DirEntry&& other) {
    if (this != &other) {
      move_record(entry_, other.entry_);
      dir_ = std::move(other.dir_);
    }
    return *this;
  }
  DirEntry(const DirEntry&) = delete;
  DirEntry& operator=(const DirEntry&) = delete;
  ~DirEntry() = default;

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
  io::Result<FileType> file_type() const {
    switch (entry_.d_type) {
      case DT_FIFO:
        return vesh::Ok(FileType(S_IFIFO));
      case DT_CHR:
        return vesh::Ok(FileType(S_IFCHR));
      case DT_DIR:
        return vesh::Ok(FileType(S_IFDIR));
      case DT_BLK:
        return vesh::Ok(FileType(S_IFBLK));
      case DT_REG:
        return vesh::Ok(FileType(S_IFREG));
      case DT_LNK:
        return vesh::Ok(FileType(S_IFLNK));
      case DT_SOCK:
        return vesh::Ok(FileType(S_IFSOCK));
      default:
        return file_type_by_lstat();
    }
  }
  vesh::u64 ino() const { return entry_.d_ino; }

  // "DirEntry(\"/etc/hosts\")".
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

 private:
  friend class ReadDir;
  VORN_EXPORT io::Result<FileType> file_type_by_lstat() const;
  // The record is copied only as far as the kernel wrote it: it may end the
  // C library's buffer.
  VORN_EXPORT DirEntry(const struct dirent64& entry, pilv::Arc<InnerReadDir> dir);
  // Most records (names up to 40 bytes) fit in 64 bytes, and a copy of
  // fixed length is a few register moves where one of variable length is a
  // call; the bytes past the record are copied along and never read.
  static void move_record(struct dirent64& to, const struct dirent64& from) {
    static_assert(sizeof(struct dirent64) >= 64);
    if (VORN_LIKELY(from.d_reclen <= 64))
      std::memcpy(&to, &from, 64);
    else
      std::memcpy(&to, &from, from.d_reclen);
  }

  struct dirent64 entry_;
  pilv::Arc<InnerReadDir> dir_;
};

class ReadDir {
 public:
  ReadDir(ReadDir&& other) noexcept = default;
  ReadDir& operator=(ReadDir&& other) = default;
  ReadDir(const ReadDir&) = delete;
  ReadDir& operator=(const ReadDir&) = delete;

  VORN_EXPORT vesh::Option<io::Result<DirEntry>> next();
  // The next record as the C library has it, valid until the next call;
  // "." and ".." are skipped. The wrappers build their entries from it
  // with `entry`, so an entry is moved as few times as possible.
  VORN_EXPORT vesh::Option<io::Result<const struct dirent64*>> next_record();
  DirEntry entry(const struct dirent64& record) const { return DirEntry(record, inner_); }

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
