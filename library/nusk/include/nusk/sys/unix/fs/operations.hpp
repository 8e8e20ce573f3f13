// The one-call operations on paths: removing a file or an empty directory,
// renaming, hard and symbolic links, permissions by path.
//
//   using namespace nusk::sys::unix::fs;
//   VORN_TRY(symlink("target.txt", "link"));          // "link" now points at "target.txt"
//   VORN_TRY(rename("draft", "final"));
//   VORN_TRY(set_perm("final", FilePermissions::from_mode(0600)));
//   VORN_TRY(unlink("link"));
//
// Each converts its paths first (the first path first), so a NUL byte in
// either fails with InvalidInput "data provided contains a nul byte" before
// any system call; then one C call, whose -1 becomes the errno as an
// io::Error. Only `set_perm` is retried after EINTR.
#pragma once

#include "nusk/io/error.hpp"
#include "nusk/sys/unix/fs/file_permissions.hpp"
#include "vesh/config.hpp"

namespace nusk::path {
class Path;
}  // namespace nusk::path

namespace nusk::sys::unix::fs {

VORN_EXPORT io::Result<void> unlink(path::Path p);
VORN_EXPORT io::Result<void> rmdir(path::Path p);
VORN_EXPORT io::Result<void> rename(path::Path from, path::Path to);
// A second name `link` for the file `original`.
VORN_EXPORT io::Result<void> link(path::Path original, path::Path link);
// A symbolic link at `link` whose target is the text of `original`.
VORN_EXPORT io::Result<void> symlink(path::Path original, path::Path link);
// chmod with the permissions' mode.
VORN_EXPORT io::Result<void> set_perm(path::Path p, FilePermissions perm);

}  // namespace nusk::sys::unix::fs
