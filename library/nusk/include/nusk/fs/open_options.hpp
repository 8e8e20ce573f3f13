// `OpenOptions`: how to open a file, set by chained calls.
//
//   nusk::fs::File log = VORN_TRY(nusk::fs::OpenOptions().append(true).create(true).open("app.log"));
//   nusk::fs::File fresh = VORN_TRY(nusk::fs::File::options()
//                                       .write(true).create_new(true).mode(0600).open(path));
//   // Debug "OpenOptions(OpenOptions { read: false, write: true, ... mode: 384 })"
//
// Nothing set, or creating or truncating without write access, or
// truncating in append mode (unless create_new is set, which makes a new
// file anyway), fails with EINVAL before any system call. `mode` is the
// permission of a new file before the umask (0666 by default);
// `custom_flags` adds open(2) flags but cannot change the access mode.
// Every file is opened close-on-exec.
#pragma once

#include "nusk/io/error.hpp"
#include "nusk/path/path.hpp"
#include "nusk/sys/unix/fs/open_options.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/primitives.hpp"

namespace nusk::fs {

class File;

class OpenOptions {
 public:
  // Everything off, mode 0666.
  OpenOptions() = default;

  OpenOptions& read(bool read) { return inner_.read(read), *this; }
  OpenOptions& write(bool write) { return inner_.write(write), *this; }
  // Every write goes to the end; implies write access.
  OpenOptions& append(bool append) { return inner_.append(append), *this; }
  OpenOptions& truncate(bool truncate) { return inner_.truncate(truncate), *this; }
  OpenOptions& create(bool create) { return inner_.create(create), *this; }
  // Fails with AlreadyExists if the path exists, whatever create and
  // truncate say.
  OpenOptions& create_new(bool create_new) { return inner_.create_new(create_new), *this; }
  OpenOptions& mode(vesh::u32 mode) { return inner_.mode(mode), *this; }
  OpenOptions& custom_flags(vesh::i32 flags) { return inner_.custom_flags(flags), *this; }

  template <path::AsPath P>
  io::Result<File> open(const P& path) const;
  VORN_EXPORT io::Result<File> _open(path::Path path) const;

  const sys::unix::fs::OpenOptions& as_inner() const& { return inner_; }
  const sys::unix::fs::OpenOptions& as_inner() && = delete;
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const {
    return f.debug_tuple("OpenOptions").field(inner_).finish();
  }

 private:
  sys::unix::fs::OpenOptions inner_;
};

}  // namespace nusk::fs

// File, which `open` returns, and the definition of `open`.
#include "nusk/fs/file.hpp"
