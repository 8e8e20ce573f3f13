// `read_dir`: the entries of a directory, as `ReadDir` yields them.
//
//   nusk::fs::ReadDir entries = VORN_TRY(nusk::fs::read_dir("/etc"));
//   while (auto item = entries.next()) {
//     nusk::fs::DirEntry e = VORN_TRY(std::move(*item));
//     e.file_name();          // "hosts": an OsString
//     e.path();               // "/etc/hosts": the directory joined with the name
//     e.file_type();          // from the listing itself when the file system says
//     e.metadata();           // the entry itself, not what a link points at
//   }
//
// Range-for works too (`for (const auto& item : entries)`, each item an
// io::Result to unwrap). Each item is an io::Result: a read error comes once, then the listing
// ends. "." and ".." are never listed, and the order is the file system's.
// An entry keeps the directory stream open, so its `metadata` works after
// the ReadDir is gone.
#pragma once

#include <utility>

#include "nusk/ffi/os_string.hpp"
#include "nusk/fs/file_type.hpp"
#include "nusk/fs/metadata.hpp"
#include "nusk/io/error.hpp"
#include "nusk/path/path.hpp"
#include "nusk/sys/unix/fs/read_dir.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/option.hpp"
#include "vesh/str_/detail/range_for.hpp"

namespace nusk::fs {

class DirEntry {
 public:
  explicit DirEntry(sys::unix::fs::DirEntry inner) : inner_(std::move(inner)) {}
  // A record of a listing, from which ReadDir::next makes the entry in
  // place inside its result rather than moving a finished one in.
  struct FromRecord {
    const sys::unix::fs::ReadDir* dir;
    const struct dirent64* record;
  };
  explicit DirEntry(FromRecord r) : inner_(r.dir->entry(*r.record)) {}

  path::PathBuf path() const { return inner_.path(); }
  ffi::OsString file_name() const { return inner_.file_name(); }
  io::Result<Metadata> metadata() const {
    return inner_.metadata().map([](sys::unix::fs::FileAttr a) { return Metadata(a); });
  }
  io::Result<FileType> file_type() const {
    return inner_.file_type().map([](sys::unix::fs::FileType t) { return FileType(t); });
  }
  vesh::u64 ino() const { return inner_.ino(); }

  const sys::unix::fs::DirEntry& as_inner() const& { return inner_; }
  const sys::unix::fs::DirEntry& as_inner() && = delete;
  // "DirEntry(\"/etc/hosts\")".
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return inner_.debug(f); }

 private:
  sys::unix::fs::DirEntry inner_;
};

class ReadDir : public vesh::str_::detail::RangeFor<ReadDir, io::Result<DirEntry>> {
 public:
  explicit ReadDir(sys::unix::fs::ReadDir inner) : inner_(std::move(inner)) {}

  vesh::Option<io::Result<DirEntry>> next() {
    vesh::Option<io::Result<const struct dirent64*>> record = inner_.next_record();
    if (record.is_none()) return vesh::None;
    if (record->is_err()) return io::Result<DirEntry>(vesh::Err(std::move(*record).unwrap_err()));
    return io::Result<DirEntry>(vesh::Ok(DirEntry::FromRecord{&inner_, record->unwrap()}));
  }

  // "ReadDir(\"/etc\")".
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return inner_.debug(f); }

 private:
  sys::unix::fs::ReadDir inner_;
};

// The entries of the directory at `path`.
template <path::AsPath P>
io::Result<ReadDir> read_dir(const P& path) {
  return path::as_path(path).read_dir();
}

}  // namespace nusk::fs
