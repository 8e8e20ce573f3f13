// The platform `File`: an open descriptor of a file, with the operations
// the public nusk::fs::File passes on.
//
//   using namespace nusk::sys::unix::fs;
//   OpenOptions o;
//   o.read(true);
//   File f = VORN_TRY(File::open(path, o));   // open64, retried after EINTR
//   FileAttr a = VORN_TRY(f.file_attr());      // statx on the descriptor, or fstat64
//   VORN_TRY(f.truncate(0));                   // ftruncate64
//   // Debug "File { fd: 3, path: \"/etc/hosts\", read: true, write: false }"
//
// Transfers are those of FileDesc: one system call each, not retried.
// Opening, fsync, fdatasync, ftruncate64 and fchmod are retried while they
// fail with EINTR. Every descriptor opened or duplicated here is
// close-on-exec from the start, so a child started by another thread at
// the same moment never inherits it.
#pragma once

#include "nusk/ffi/c_str.hpp"
#include "nusk/io/error.hpp"
#include "nusk/io/io_slice.hpp"
#include "nusk/io/seek_from.hpp"
#include "nusk/sys/unix/fd.hpp"
#include "nusk/sys/unix/fs/file_attr.hpp"
#include "nusk/sys/unix/fs/file_permissions.hpp"
#include "nusk/sys/unix/fs/open_options.hpp"
#include "pilv/vec.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"

namespace nusk::path {
class Path;
}  // namespace nusk::path

namespace nusk::sys::unix::fs {

using vesh::u8;
using vesh::usize;

class File {
 public:
  explicit File(fd::FileDesc fd) : fd_(std::move(fd)) {}

  // Converts `path` to a C string (a NUL in it fails with InvalidInput,
  // before any system call), then opens it as open_c does.
  VORN_EXPORT static io::Result<File> open(path::Path path, const OpenOptions& options);
  VORN_EXPORT static io::Result<File> open_c(ffi::CStr path, const OpenOptions& options);

  VORN_EXPORT io::Result<FileAttr> file_attr() const;
  VORN_EXPORT io::Result<void> fsync() const;
  VORN_EXPORT io::Result<void> datasync() const;
  // InvalidInput with the integer-conversion error for a size of 2^63 or
  // more, before any system call.
  VORN_EXPORT io::Result<void> truncate(u64 size) const;
  VORN_EXPORT io::Result<u64> seek(io::SeekFrom pos) const;
  VORN_EXPORT io::Result<File> duplicate() const;
  VORN_EXPORT io::Result<void> set_permissions(FilePermissions perm) const;

  io::Result<usize> read(vesh::Slice<u8> buf) const { return fd_.read(buf); }
  io::Result<usize> read_vectored(vesh::Slice<io::IoSliceMut> bufs) const { return fd_.read_vectored(bufs); }
  io::Result<usize> read_to_end(pilv::Vec<u8>& buf) const { return fd_.read_to_end(buf); }
  io::Result<usize> read_at(vesh::Slice<u8> buf, u64 offset) const { return fd_.read_at(buf, offset); }
  io::Result<usize> write(vesh::Slice<const u8> buf) const { return fd_.write(buf); }
  io::Result<usize> write_vectored(vesh::Slice<const io::IoSlice> bufs) const { return fd_.write_vectored(bufs); }
  io::Result<usize> write_at(vesh::Slice<const u8> buf, u64 offset) const { return fd_.write_at(buf, offset); }
  // Nothing is buffered here.
  io::Result<void> flush() const { return vesh::Ok(); }

  const fd::FileDesc& fd() const& { return fd_; }
  const fd::FileDesc& fd() && = delete;
  fd::FileDesc into_fd() && { return std::move(fd_); }

  // "File" with the descriptor, the path /proc/self/fd tells for it, and
  // the access mode, each field only when it can be learnt.
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

 private:
  fd::FileDesc fd_;
};

}  // namespace nusk::sys::unix::fs
