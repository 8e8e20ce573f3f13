// The one-call path operations and mkdir.

#include "nusk/sys/unix/fs/operations.hpp"

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "nusk/path/path.hpp"
#include "nusk/sys/unix/cvt.hpp"
#include "nusk/sys/unix/fs/dir_builder.hpp"
#include "nusk/sys_common/small_c_string.hpp"

namespace nusk::sys::unix::fs {

namespace {

using sys_common::small_c_string::run_path_with_cstr;

// One C call on one path; -1 becomes the error.
template <class F>
io::Result<void> with_path(path::Path p, F&& call) {
  return run_path_with_cstr(p, [&](ffi::CStr c) -> io::Result<void> {
    // The conversion follows the call directly, while errno still belongs to it.
    VORN_TRY(cvt(call(c.as_ptr())));
    return vesh::Ok();
  });
}

// Both paths are converted before the call, the first one first.
template <class F>
io::Result<void> with_paths(path::Path a, path::Path b, F&& call) {
  // The calls are nested so that both C strings are alive when the inner call runs. If either
  // conversion fails, the call is not made and nothing on disk changes.
  return run_path_with_cstr(a, [&](ffi::CStr ca) -> io::Result<void> {
    return run_path_with_cstr(b, [&](ffi::CStr cb) -> io::Result<void> {
      VORN_TRY(cvt(call(ca.as_ptr(), cb.as_ptr())));
      return vesh::Ok();
    });
  });
}

}  // namespace

// A final symbolic link is removed itself, not its target; remove_dir_all relies on this.
io::Result<void> unlink(path::Path p) {
  return with_path(p, [](const char* c) { return ::unlink(c); });
}

io::Result<void> rmdir(path::Path p) {
  return with_path(p, [](const char* c) { return ::rmdir(c); });
}

// An existing file at the destination is replaced in one step.
io::Result<void> rename(path::Path from, path::Path to) {
  return with_paths(from, to, [](const char* a, const char* b) { return ::rename(a, b); });
}

io::Result<void> link(path::Path original, path::Path link) {
  return with_paths(original, link, [](const char* a, const char* b) { return ::link(a, b); });
}

// The text of original is stored as given and need not name anything that exists; a relative one
// is resolved from the link's directory.
io::Result<void> symlink(path::Path original, path::Path link) {
  return with_paths(original, link, [](const char* a, const char* b) { return ::symlink(a, b); });
}

// A final symbolic link is followed, so the target's permissions change.
io::Result<void> set_perm(path::Path p, FilePermissions perm) {
  return run_path_with_cstr(p, [&](ffi::CStr c) -> io::Result<void> {
    VORN_TRY(cvt_r([&] { return ::chmod(c.as_ptr(), static_cast<mode_t>(perm.mode())); }));
    return vesh::Ok();
  });
}

// The umask is applied to mode_, and only the last component is created.
io::Result<void> DirBuilder::mkdir(path::Path p) const {
  return with_path(p, [&](const char* c) { return ::mkdir(c, static_cast<mode_t>(mode_)); });
}

}  // namespace nusk::sys::unix::fs
