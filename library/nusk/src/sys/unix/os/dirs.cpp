// The working, home and temporary directories and the running program.

#include "nusk/sys/unix/os/dirs.hpp"

#include <errno.h>
#include <pwd.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "nusk/sys/unix/cvt.hpp"
#include "nusk/sys/unix/fs/readlink.hpp"
#include "nusk/sys/unix/os.hpp"
#include "nusk/sys/unix/os/env.hpp"
#include "nusk/sys_common/small_c_string.hpp"
#include "pilv/vec.hpp"

namespace nusk::sys::unix::os {

using vesh::u8;
using vesh::usize;

namespace {

// The buffer for getpwuid_r may grow this far; a record needing more is
// treated as missing.
constexpr usize MAX_PASSWD_BUFFER = usize{1} << 20;

path::PathBuf path_from_bytes(const char* text) {
  return path::PathBuf(ffi::OsString(ffi::OsStr(text)));
}

// Looks up the record of the real user id and retries with a larger buffer while getpwuid_r
// answers ERANGE. Any other error, a missing record and a record without a directory all give
// None.
vesh::Option<path::PathBuf> home_from_passwd() {
  long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  usize size = suggested < 0 ? 512 : static_cast<usize>(suggested);
  pilv::Vec<u8> buf = pilv::Vec<u8>::with_capacity(size);
  for (;;) {
    struct passwd record;
    struct passwd* found = nullptr;
    int r = ::getpwuid_r(::getuid(), &record, reinterpret_cast<char*>(buf.as_mut_ptr()), buf.capacity(), &found);
    if (r == ERANGE && buf.capacity() < MAX_PASSWD_BUFFER) {
      // The vector's length stays 0 throughout, so the argument of reserve is the whole capacity
      // wanted, not an addition to the old one: 512 becomes at least 1024. The fixed 512 also gets
      // a capacity of 0 moving, which doubling would leave at 0.
      buf.reserve(buf.capacity() < 256 ? 512 : buf.capacity() * 2);
      continue;
    }
    if (r != 0 || found == nullptr || found->pw_dir == nullptr) return vesh::None;
    // pw_dir points into buf, which is freed on return, so the owned path has to be built first.
    return path_from_bytes(found->pw_dir);
  }
}

}  // namespace

// Asks the kernel for the path with a growing buffer. ERANGE is the only error that leads to
// another round; the others, such as ENOENT for a removed directory, go to the caller.
io::Result<path::PathBuf> getcwd() {
  pilv::Vec<u8> buf = pilv::Vec<u8>::with_capacity(512);
  for (;;) {
    char* p = reinterpret_cast<char*>(buf.as_mut_ptr());
    if (::getcwd(p, buf.capacity()) != nullptr) {
      usize len = std::strlen(p);
      // The C call wrote behind the vector's back and its length is still 0. It must be set before
      // the vector becomes the string, and it leaves out the terminating NUL.
      buf.set_len(len);
      buf.shrink_to_fit();
      return vesh::Ok(path::PathBuf(ffi::OsString::from_vec(std::move(buf))));
    }
    int err = errno_();
    if (err != ERANGE) return vesh::Err(io::Error::from_raw_os_error(err));
    // Too small: the length goes to the capacity and one more byte is
    // asked for, which doubles the capacity.
    buf.set_len(buf.capacity());
    buf.reserve(1);
  }
}

// The working directory belongs to the whole process, so this changes how relative paths resolve
// in all threads.
io::Result<void> chdir(path::Path p) {
  return sys_common::small_c_string::run_path_with_cstr(p, [](ffi::CStr c) -> io::Result<void> {
    VORN_TRY(cvt(::chdir(c.as_ptr())));
    return vesh::Ok();
  });
}

// The user database is consulted only when HOME is absent. A HOME that is set but empty is
// returned as an empty path.
vesh::Option<path::PathBuf> home_dir() {
  // A name without NUL cannot fail.
  vesh::Option<ffi::OsString> home = getenv("HOME").unwrap();
  if (home.is_some()) return path::PathBuf(std::move(*home));
  return home_from_passwd();
}

path::PathBuf temp_dir() {
  vesh::Option<ffi::OsString> tmp = getenv("TMPDIR").unwrap();
  if (tmp.is_some()) return path::PathBuf(std::move(*tmp));
  return path::PathBuf("/tmp");
}

io::Result<path::PathBuf> current_exe() {
  io::Result<path::PathBuf> target = fs::readlink("/proc/self/exe");
  // Only a missing link gets the hint about /proc; other errors keep their own kind and number.
  if (target.is_err() && target.error_unchecked().kind() == io::ErrorKind::NotFound)
    return vesh::Err(io::Error(io::ErrorKind::Other, "no /proc/self/exe available. Is /proc mounted?"));
  return target;
}

}  // namespace nusk::sys::unix::os
