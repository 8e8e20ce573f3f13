// `DirBuilder`: how to create a directory, set by chained calls; also the
// form behind `fs::create_dir` and `fs::create_dir_all`.
//
//   VORN_TRY(nusk::fs::DirBuilder().recursive(true).mode(0700).create("cache/thumbs/large"));
//   VORN_TRY(nusk::fs::DirBuilder().create("one"));      // the parent must exist
//   // Debug "DirBuilder { inner: DirBuilder { mode: 448 }, recursive: true }"
//
// Directories are made with the mode (0777 by default) before the umask.
// A recursive create makes every missing ancestor, deepest last, and
// accepts each directory that exists already, also one that another thread
// or process makes at the same moment; the empty path succeeds without a
// system call. When no ancestor exists at all it fails with Other "failed
// to create whole tree". The walk is a loop: chains of any depth cost no
// stack.
#pragma once

#include "nusk/io/error.hpp"
#include "nusk/path/path.hpp"
#include "nusk/sys/unix/fs/dir_builder.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/primitives.hpp"

namespace nusk::fs {

class DirBuilder {
 public:
  // Not recursive, mode 0777.
  DirBuilder() = default;

  DirBuilder& recursive(bool recursive) { return recursive_ = recursive, *this; }
  DirBuilder& mode(vesh::u32 mode) { return inner_.set_mode(mode), *this; }

  template <path::AsPath P>
  io::Result<void> create(const P& path) const {
    return _create(path::as_path(path));
  }
  // The recursive form, whatever `recursive` says.
  template <path::AsPath P>
  io::Result<void> create_dir_all(const P& path) const {
    return _create_dir_all(path::as_path(path));
  }

  VORN_EXPORT io::Result<void> _create(path::Path path) const;
  VORN_EXPORT io::Result<void> _create_dir_all(path::Path path) const;

  const sys::unix::fs::DirBuilder& as_inner() const& { return inner_; }
  const sys::unix::fs::DirBuilder& as_inner() && = delete;
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const {
    return f.debug_struct("DirBuilder").field("inner", inner_).field("recursive", recursive_).finish();
  }

 private:
  sys::unix::fs::DirBuilder inner_;
  bool recursive_ = false;
};

}  // namespace nusk::fs
