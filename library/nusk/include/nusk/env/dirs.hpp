// The working directory, the home and temporary directories, and the path
// of the running program.
//
//   namespace env = nusk::env;
//   nusk::path::PathBuf here = VORN_TRY(env::current_dir());
//   VORN_TRY(env::set_current_dir("/tmp"));
//   nusk::Option<nusk::path::PathBuf> home = env::home_dir();   // $HOME, else the password database
//   nusk::path::PathBuf tmp = env::temp_dir();                 // $TMPDIR, else "/tmp"
//   nusk::path::PathBuf exe = VORN_TRY(env::current_exe());    // what /proc/self/exe links to
//
// `current_dir` works for a directory of any length. `home_dir` and
// `temp_dir` take the variable as it is when it is set, even empty, and
// check nothing on disk. `current_exe` fails with Other "no /proc/self/exe
// available. Is /proc mounted?" where /proc is missing; the path it gives
// may have been removed or replaced since the program started.
#pragma once

#include "nusk/io/error.hpp"
#include "nusk/path/path.hpp"
#include "nusk/path/path_buf.hpp"
#include "nusk/sys/unix/os/dirs.hpp"
#include "vesh/option.hpp"

namespace nusk::env {

inline io::Result<path::PathBuf> current_dir() { return sys::unix::os::getcwd(); }

// chdir; a NUL byte in the path fails with InvalidInput before any call.
template <path::AsPath P>
io::Result<void> set_current_dir(const P& path) {
  return sys::unix::os::chdir(path::as_path(path));
}

inline vesh::Option<path::PathBuf> home_dir() { return sys::unix::os::home_dir(); }
inline path::PathBuf temp_dir() { return sys::unix::os::temp_dir(); }
inline io::Result<path::PathBuf> current_exe() { return sys::unix::os::current_exe(); }

}  // namespace nusk::env
