// The file-system queries of paths and the Debug form of Metadata.

#include "nusk/fs/metadata.hpp"

#include "nusk/fs/read_dir.hpp"
#include "nusk/path/path_buf.hpp"
#include "nusk/sys/unix/fs/canonicalize.hpp"
#include "nusk/sys/unix/fs/file_attr.hpp"
#include "nusk/sys/unix/fs/readlink.hpp"
#include "nusk/sys/unix/fs/read_dir.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/compound_impls.hpp"
#include "vesh/fmt/impls.hpp"

namespace nusk {

// Answers questions about a path by calling the unix layer and wrapping what it returns in the
// public fs types; the map calls change only a success, so an error reaches the caller as it came.
// The yes/no queries turn a failed stat into false instead. PathBuf's versions go through
// as_path() and share Path's code.
vesh::fmt::Result fs::Metadata::debug(vesh::fmt::Formatter& f) const {
  return f.debug_struct("Metadata")
      .field("file_type", file_type())
      .field("is_dir", is_dir())
      .field("is_file", is_file())
      .field("permissions", permissions())
      .field("modified", modified())
      .field("accessed", accessed())
      .field("created", created())
      .finish();
}

io::Result<fs::Metadata> path::Path::metadata() const {
  return sys::unix::fs::stat(*this).map([](sys::unix::fs::FileAttr a) { return fs::Metadata(a); });
}

// lstat describes a symbolic link itself, where metadata() follows it: a dangling link succeeds
// here and fails there.
io::Result<fs::Metadata> path::Path::symlink_metadata() const {
  return sys::unix::fs::lstat(*this).map([](sys::unix::fs::FileAttr a) { return fs::Metadata(a); });
}

io::Result<fs::ReadDir> path::Path::read_dir() const {
  return sys::unix::fs::readdir(*this).map([](sys::unix::fs::ReadDir r) { return fs::ReadDir(std::move(r)); });
}

io::Result<path::PathBuf> path::Path::read_link() const { return sys::unix::fs::readlink(*this); }
io::Result<path::PathBuf> path::Path::canonicalize() const { return sys::unix::fs::canonicalize(*this); }

// False means only that stat failed: a dangling link or a parent directory that may not be
// searched gives it too.
bool path::Path::exists() const { return sys::unix::fs::stat(*this).is_ok(); }

bool path::Path::is_file() const {
  io::Result<sys::unix::fs::FileAttr> a = sys::unix::fs::stat(*this);
  // The success test must come first, as an error leaves no value to read. stat follows links, so
  // a link to a regular file counts.
  return a.is_ok() && a.value_unchecked().file_type().is_file();
}

bool path::Path::is_dir() const {
  io::Result<sys::unix::fs::FileAttr> a = sys::unix::fs::stat(*this);
  return a.is_ok() && a.value_unchecked().file_type().is_dir();
}

io::Result<fs::Metadata> path::PathBuf::metadata() const { return as_path().metadata(); }
io::Result<fs::Metadata> path::PathBuf::symlink_metadata() const { return as_path().symlink_metadata(); }
io::Result<fs::ReadDir> path::PathBuf::read_dir() const { return as_path().read_dir(); }

}  // namespace nusk
