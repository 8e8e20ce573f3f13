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

// The bytes of a record up to the end of its name: what the kernel wrote.
usize record_len(const struct dirent64& e) {
  usize used = offsetof(struct dirent64, d_name) + std::strlen(e.d_name) + 1;
  return used < sizeof e ? used : sizeof e;
}

bool is_dot_or_dot_dot(const char* name) {
  return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

}  // namespace

struct InnerReadDir {
  InnerReadDir(DIR* dirp, path::PathBuf root) : dirp(dirp), root(std::move(root)) {}
  Dir dirp;
  path::PathBuf root;
};

DirEntry::DirEntry(const struct dirent64& entry, pilv::Arc<InnerReadDir> dir) : dir_(std::move(dir)) {
  std::memcpy(&entry_, &entry, record_len(entry));
}

DirEntry::DirEntry(DirEntry&& other) noexcept : dir_(std::move(other.dir_)) {
  std::memcpy(&entry_, &other.entry_, record_len(other.entry_));
}

DirEntry& DirEntry::operator=(DirEntry&& other) {
  if (this != &other) {
    std::memcpy(&entry_, &other.entry_, record_len(other.entry_));
    dir_ = std::move(other.dir_);
  }
  return *this;
}

DirEntry::~DirEntry() = default;

path::PathBuf DirEntry::path() const { return dir_->root.join(name()); }

ffi::OsString DirEntry::file_name() const { return ffi::OsString(name()); }

io::Result<FileAttr> DirEntry::metadata() const {
  int fd = VORN_TRY(cvt(::dirfd(dir_->dirp.get())));
  if (vesh::Option<io::Result<FileAttr>> r = try_statx(fd, entry_.d_name, AT_SYMLINK_NOFOLLOW)) return std::move(*r);
  struct stat64 st;
  VORN_TRY(cvt(::fstatat64(fd, entry_.d_name, &st, AT_SYMLINK_NOFOLLOW)));
  return vesh::Ok(FileAttr(st, vesh::None));
}

io::Result<FileType> DirEntry::file_type() const {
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
    default: {
      // The file system did not say.
      path::PathBuf full = path();
      FileAttr attr = VORN_TRY(lstat(full));
      return vesh::Ok(attr.file_type());
    }
  }
}

vesh::fmt::Result DirEntry::debug(vesh::fmt::Formatter& f) const {
  path::PathBuf p = path();
  return f.debug_tuple("DirEntry").field(p).finish();
}

ReadDir::ReadDir(pilv::Arc<InnerReadDir> inner) : inner_(std::move(inner)), end_of_stream_(false) {}
ReadDir::ReadDir(ReadDir&& other) noexcept = default;
ReadDir& ReadDir::operator=(ReadDir&& other) = default;
ReadDir::~ReadDir() = default;

vesh::Option<io::Result<DirEntry>> ReadDir::next() {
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
      if (err != 0) return io::Result<DirEntry>(vesh::Err(io::Error::from_raw_os_error(err)));
      return vesh::None;
    }
    if (is_dot_or_dot_dot(e->d_name)) continue;
    return io::Result<DirEntry>(vesh::Ok(DirEntry(*e, inner_)));
  }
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
