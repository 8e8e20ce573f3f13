// Directory streams and their entries.

#include "nusk/sys/unix/fs/read_dir.hpp"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stddef.h>
#include <sys/stat.h>

#include <cstring>

#include "nusk/path/path.hpp"
#include "nusk/path/path_buf.hpp"
#include "nusk/sys/unix/cvt.hpp"
#include "nusk/sys/unix/os.hpp"
#include "nusk/sys_common/small_c_string.hpp"
#include "vesh/fmt/builders.hpp"

namespace nusk::sys::unix::fs {

using vesh::usize;

namespace {

bool is_dot_or_dot_dot(const char* name) {
  return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

}  // namespace

DirEntry::DirEntry(const struct dirent64& entry, pilv::Arc<InnerReadDir> dir) : dir_(std::move(dir)) {
  // A length beyond the record type cannot come from the kernel; it is
  // refused before it touches memory.
  if (VORN_UNLIKELY(entry.d_reclen > sizeof entry))
    vesh::panicking::panic("directory record longer than struct dirent64");
  // Called through a pointer the compiler cannot see through: copied inline
  // with a length it knows to be small, the copy becomes a string
  // instruction whose start-up costs more than the C library's memcpy
  // takes for the whole of a usual record.
  static void* (*volatile const copy)(void*, const void*, std::size_t) = std::memcpy;
  copy(&entry_, &entry, entry.d_reclen);
}

path::PathBuf DirEntry::path() const { return dir_->root.join(name()); }

ffi::OsString DirEntry::file_name() const { return ffi::OsString(name()); }

io::Result<FileAttr> DirEntry::metadata() const {
  int fd = VORN_TRY(cvt(::dirfd(dir_->dirp.get())));
  if (vesh::Option<io::Result<FileAttr>> r = try_statx(fd, entry_.d_name, AT_SYMLINK_NOFOLLOW)) return std::move(*r);
  struct stat64 st;
  VORN_TRY(cvt(::fstatat64(fd, entry_.d_name, &st, AT_SYMLINK_NOFOLLOW)));
  return vesh::Ok(FileAttr(st, vesh::None));
}

io::Result<FileType> DirEntry::file_type_by_lstat() const {
  // The file system did not say.
  path::PathBuf full = path();
  FileAttr attr = VORN_TRY(lstat(full));
  return vesh::Ok(attr.file_type());
}

vesh::fmt::Result DirEntry::debug(vesh::fmt::Formatter& f) const {
  path::PathBuf p = path();
  return f.debug_tuple("DirEntry").field(p).finish();
}

ReadDir::ReadDir(pilv::Arc<InnerReadDir> inner) : inner_(std::move(inner)), end_of_stream_(false) {}

vesh::Option<io::Result<const struct dirent64*>> ReadDir::next_record() {
  if (end_of_stream_) return vesh::None;
  DIR* dirp = inner_->dirp.get();
  for (;;) {
    // readdir64 tells the end from an error only through errno.
    os::set_errno(0);
    const struct dirent64* e = ::readdir64(dirp);
    if (e == nullptr) {
      // After the end or an error the stream has nothing more to say; an
      // error is reported once, not on every later call.
      end_of_stream_ = true;
      int err = os::errno_();
      if (err != 0) return io::Result<const struct dirent64*>(vesh::Err(io::Error::from_raw_os_error(err)));
      return vesh::None;
    }
    if (!is_dot_or_dot_dot(e->d_name)) return io::Result<const struct dirent64*>(vesh::Ok(e));
  }
}

vesh::Option<io::Result<DirEntry>> ReadDir::next() {
  vesh::Option<io::Result<const struct dirent64*>> record = next_record();
  if (record.is_none()) return vesh::None;
  if (record->is_err()) return io::Result<DirEntry>(vesh::Err(std::move(*record).unwrap_err()));
  return io::Result<DirEntry>(vesh::Ok(entry(*record->unwrap())));
}

vesh::fmt::Result ReadDir::debug(vesh::fmt::Formatter& f) const {
  return f.debug_tuple("ReadDir").field(inner_->root).finish();
}

io::Result<ReadDir> readdir(path::Path p) {
  path::PathBuf root = p.to_path_buf();
  return sys_common::small_c_string::run_path_with_cstr(p, [&](ffi::CStr c) -> io::Result<ReadDir> {
    DIR* dirp = ::opendir(c.as_ptr());
    if (dirp == nullptr) return vesh::Err(io::Error::last_os_error());
    return vesh::Ok(ReadDir(pilv::Arc<InnerReadDir>::make(dirp, std::move(root))));
  });
}

}  // namespace nusk::sys::unix::fs
