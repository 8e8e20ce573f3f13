// `OpenOptions`: how the platform `File::open` opens a path.
//
//   nusk::sys::unix::fs::OpenOptions o;
//   o.write(true);  o.create(true);  o.truncate(true);  o.mode(0600);
//   File f = VORN_TRY(File::open(path, o));
//   // Debug "OpenOptions { read: false, write: true, append: false, truncate: true,
//   //        create: true, create_new: false, custom_flags: 0, mode: 384 }"
//
// The booleans become the access mode and the creation flags; a
// combination that means nothing (no access at all, creating or truncating
// without write access, truncating in append mode without create_new)
// fails with EINVAL before any system call. Custom flags may add any flag
// but never change the access mode, and O_CLOEXEC is always added.
#pragma once

#include "nusk/io/error.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/primitives.hpp"

namespace nusk::sys::unix::fs {

class OpenOptions {
 public:
  OpenOptions() = default;

  void read(bool read) { read_ = read; }
  void write(bool write) { write_ = write; }
  void append(bool append) { append_ = append; }
  void truncate(bool truncate) { truncate_ = truncate; }
  void create(bool create) { create_ = create; }
  void create_new(bool create_new) { create_new_ = create_new; }
  void custom_flags(vesh::i32 flags) { custom_flags_ = flags; }
  void mode(vesh::u32 mode) { mode_ = mode; }

  // O_RDONLY, O_WRONLY or O_RDWR, with O_APPEND in append mode; EINVAL when
  // neither read, write nor append is set.
  VORN_EXPORT io::Result<int> get_access_mode() const;
  // O_CREAT, O_EXCL and O_TRUNC as asked; EINVAL for the combinations
  // that need write access they do not have.
  VORN_EXPORT io::Result<int> get_creation_mode() const;
  // Everything open64 gets: close-on-exec, both modes above and the custom
  // flags without their access-mode bits.
  VORN_EXPORT io::Result<int> open_flags() const;
  vesh::u32 creation_permissions() const { return mode_; }

  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

 private:
  bool read_ = false;
  bool write_ = false;
  bool append_ = false;
  bool truncate_ = false;
  bool create_ = false;
  bool create_new_ = false;
  vesh::i32 custom_flags_ = 0;
  vesh::u32 mode_ = 0666;
};

}  // namespace nusk::sys::unix::fs
