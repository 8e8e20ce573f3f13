// The process's directories: working, home and temporary, and the path of
// the running program.
//
//   using namespace nusk::sys::unix::os;
//   nusk::path::PathBuf here = VORN_TRY(getcwd());     // any length
//   VORN_TRY(chdir("/tmp"));
//   vesh::Option<nusk::path::PathBuf> home = home_dir(); // $HOME, else the password database
//   nusk::path::PathBuf tmp = temp_dir();               // $TMPDIR, else "/tmp"
//   nusk::path::PathBuf exe = VORN_TRY(current_exe());  // the link /proc/self/exe
//
// `getcwd` starts with 512 bytes and doubles while the C library says the
// buffer is too small. `home_dir` and `temp_dir` take the variable as it is
// when it is set, even empty, and look at no file. The password database
// is asked with a buffer of the size the C library suggests (512 bytes
// when it has no suggestion), doubled while it is too small.
#pragma once

#include "nusk/io/error.hpp"
#include "nusk/path/path.hpp"
#include "nusk/path/path_buf.hpp"
#include "vesh/config.hpp"
#include "vesh/option.hpp"

namespace nusk::sys::unix::os {

VORN_EXPORT io::Result<path::PathBuf> getcwd();
// A NUL byte in the path fails with InvalidInput before any call.
VORN_EXPORT io::Result<void> chdir(path::Path p);
VORN_EXPORT vesh::Option<path::PathBuf> home_dir();
VORN_EXPORT path::PathBuf temp_dir();
// Other "no /proc/self/exe available. Is /proc mounted?" when the link is
// missing.
VORN_EXPORT io::Result<path::PathBuf> current_exe();

}  // namespace nusk::sys::unix::os
