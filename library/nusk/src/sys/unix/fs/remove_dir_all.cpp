// Removing a tree relative to directory descriptors.

#include "nusk/sys/unix/fs/remove_dir_all.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "nusk/path/path.hpp"
#include "nusk/sys/unix/cvt.hpp"
#include "nusk/sys/unix/fs/file_attr.hpp"
#include "nusk/sys/unix/fs/operations.hpp"
#include "nusk/sys/unix/os.hpp"
#include "nusk/sys_common/small_c_string.hpp"
#include "pilv/vec.hpp"

namespace nusk::sys::unix::fs {

namespace {

using vesh::u8;
using vesh::usize;

// A directory is opened only as itself: never through a final symbolic
// link, never as anything but a directory.
constexpr int DIR_FLAGS = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool is_dot_or_dot_dot(const char* name) {
  return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// One directory on the way down.
struct Frame {
  // Null while closed to keep the number of descriptors bounded.
  DIR* dir = nullptr;
  int fd = -1;
  // Its name in the parent, NUL-terminated; empty for the top.
  pilv::Vec<u8> name;
  // Noted when it is closed: what reopening it must find again.
  dev_t dev = 0;
  ino64_t ino = 0;
};

// The directory stream over `fd`, which it then owns; on failure `fd` is
// closed.
io::Result<DIR*> open_stream(int fd) {
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    io::Error e = io::Error::last_os_error();
    (void)::close(fd);
    return vesh::Err(std::move(e));
  }
  return vesh::Ok(dir);
}

class Walk {
 public:
  Walk(DIR* top, int fd) {
    Frame f;
    f.dir = top;
    f.fd = fd;
    frames_.push(std::move(f));
  }
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;
  ~Walk() {
    for (Frame& f : frames_)
      if (f.dir != nullptr) (void)::closedir(f.dir);
  }

  // Empties the top directory; the caller removes it.
  io::Result<void> run() {
    for (;;) {
      Frame& here = frames_[frames_.len() - 1];
      // readdir tells the end from an error only through errno.
      os::set_errno(0);
      const struct dirent64* e = ::readdir64(here.dir);
      if (e == nullptr) {
        if (int err = os::errno_()) return vesh::Err(io::Error::from_raw_os_error(err));
        if (frames_.len() == 1) return vesh::Ok();
        VORN_TRY(leave());
        continue;
      }
      if (is_dot_or_dot_dot(e->d_name)) continue;
      bool is_dir = e->d_type == DT_DIR;
      if (e->d_type == DT_UNKNOWN) {
        // The file system did not say; the entry itself is asked, never
        // what a link points at.
        struct stat64 st;
        VORN_TRY(cvt(::fstatat64(here.fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW)));
        is_dir = S_ISDIR(st.st_mode);
      }
      if (is_dir) {
        VORN_TRY(enter(e->d_name));
      } else {
        VORN_TRY(cvt(::unlinkat(here.fd, e->d_name, 0)));
      }
    }
  }

 private:
  usize open_count() const { return frames_.len() - shallowest_open_; }

  // Opens the directory `name` of the deepest one and makes it the deepest.
  io::Result<void> enter(const char* name) {
    // `name` lives in the listing's buffer until its next read; the frame
    // keeps a copy for the removal on the way back.
    usize len = std::strlen(name);
    pilv::Vec<u8> own = pilv::Vec<u8>::with_capacity(len + 1);
    own.extend_from_slice(vesh::Slice<const u8>(reinterpret_cast<const u8*>(name), len + 1));
    if (open_count() == MAX_OPEN_DIRS) VORN_TRY(close_shallowest());
    int parent = frames_[frames_.len() - 1].fd;
    int fd = VORN_TRY(cvt(::openat(parent, reinterpret_cast<const char*>(own.as_ptr()), DIR_FLAGS)));
    DIR* dir = VORN_TRY(open_stream(fd));
    Frame f;
    f.dir = dir;
    f.fd = fd;
    f.name = std::move(own);
    frames_.push(std::move(f));
    return vesh::Ok();
  }

  // The deepest directory is empty: back to its parent, and remove it there.
  io::Result<void> leave() {
    usize child_index = frames_.len() - 1;
    Frame& child = frames_[child_index];
    Frame& parent = frames_[child_index - 1];
    if (parent.dir == nullptr) {
      VORN_TRY(reopen(parent, child.fd));
      shallowest_open_ = child_index - 1;
    }
    (void)::closedir(child.dir);
    child.dir = nullptr;
    io::Result<int> removed =
        cvt(::unlinkat(parent.fd, reinterpret_cast<const char*>(child.name.as_ptr()), AT_REMOVEDIR));
    (void)frames_.pop();
    VORN_TRY(std::move(removed));
    return vesh::Ok();
  }

  io::Result<void> close_shallowest() {
    Frame& f = frames_[shallowest_open_];
    struct stat64 st;
    VORN_TRY(cvt(::fstat64(f.fd, &st)));
    f.dev = st.st_dev;
    f.ino = st.st_ino;
    (void)::closedir(f.dir);
    f.dir = nullptr;
    f.fd = -1;
    ++shallowest_open_;
    return vesh::Ok();
  }

  // ".." of the child is the parent unless the child was moved meanwhile;
  // the device and inode noted on closing tell.
  static io::Result<void> reopen(Frame& parent, int child_fd) {
    int fd = VORN_TRY(cvt(::openat(child_fd, "..", DIR_FLAGS)));
    struct stat64 st;
    if (::fstat64(fd, &st) != 0) {
      io::Error e = io::Error::last_os_error();
      (void)::close(fd);
      return vesh::Err(std::move(e));
    }
    if (st.st_dev != parent.dev || st.st_ino != parent.ino) {
      (void)::close(fd);
      return vesh::Err(io::Error(io::ErrorKind::Other, "a directory was moved out of the tree during its removal"));
    }
    parent.dir = VORN_TRY(open_stream(fd));
    parent.fd = fd;
    return vesh::Ok();
  }

  pilv::Vec<Frame> frames_;
  // Frames below this index are closed, the others open.
  usize shallowest_open_ = 0;
};

static_assert(MAX_OPEN_DIRS >= 2, "the deepest directory and its parent stay open together");

// The path without its trailing slashes ("/" stays). The kernel follows a
// final link named with a slash after it, even under O_NOFOLLOW, so
// "link/" would empty the directory the link names.
path::Path without_trailing_slashes(path::Path p) {
  vesh::Slice<const u8> bytes = p.as_bytes();
  usize len = bytes.len();
  while (len > 1 && bytes[len - 1] == '/') --len;
  return path::Path(ffi::OsStr::from_bytes(bytes.range_to(len)));
}

}  // namespace

io::Result<void> remove_dir_all(path::Path given) {
  path::Path p = without_trailing_slashes(given);
  FileAttr attr = VORN_TRY(lstat(p));
  // A link at the top goes, and what it points at stays.
  if (attr.file_type().is_symlink()) return unlink(p);
  return sys_common::small_c_string::run_path_with_cstr(p, [](ffi::CStr c) -> io::Result<void> {
    // Swapped for a link since the lstat: O_NOFOLLOW refuses it.
    int fd = VORN_TRY(cvt(::open64(c.as_ptr(), DIR_FLAGS)));
    DIR* dir = VORN_TRY(open_stream(fd));
    {
      Walk walk(dir, fd);
      VORN_TRY(walk.run());
    }
    VORN_TRY(cvt(::rmdir(c.as_ptr())));
    return vesh::Ok();
  });
}

}  // namespace nusk::sys::unix::fs
