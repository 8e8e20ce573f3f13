// The platform `DirBuilder`: the mode new directories are made with.
//
//   nusk::sys::unix::fs::DirBuilder b;      // mode 0777, before the umask
//   b.set_mode(0700);
//   VORN_TRY(b.mkdir("cache"));             // one mkdir
//   // Debug "DirBuilder { mode: 448 }"
#pragma once

#include "nusk/io/error.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/primitives.hpp"

namespace nusk::path {
class Path;
}  // namespace nusk::path

namespace nusk::sys::unix::fs {

class DirBuilder {
 public:
  constexpr DirBuilder() = default;

  // Creates the one directory `p` (its parent must exist); a NUL byte in the
  // path fails with InvalidInput before any system call.
  VORN_EXPORT io::Result<void> mkdir(path::Path p) const;
  constexpr void set_mode(vesh::u32 mode) { mode_ = mode; }
  constexpr vesh::u32 mode() const { return mode_; }

  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const {
    return f.debug_struct("DirBuilder").field("mode", mode_).finish();
  }

 private:
  vesh::u32 mode_ = 0777;
};

}  // namespace nusk::sys::unix::fs
