// The file-system operations by path: removing, renaming, linking,
// copying, creating directories and changing permissions.
//
//   namespace fs = nusk::fs;
//   VORN_TRY(fs::create_dir_all("out/logs"));            // every missing ancestor
//   nusk::u64 n = VORN_TRY(fs::copy("in.cfg", "out/in.cfg"));   // regular files; mode copied
//   VORN_TRY(fs::rename("out/in.cfg", "out/app.cfg"));
//   VORN_TRY(fs::soft_link("app.cfg", "out/current"));   // out/current -> app.cfg
//   nusk::path::PathBuf t = VORN_TRY(fs::read_link("out/current"));   // "app.cfg"
//   nusk::path::PathBuf real = VORN_TRY(fs::canonicalize("out/./current"));   // absolute, links resolved
//   VORN_TRY(fs::set_permissions("out/app.cfg", fs::Permissions::from_mode(0600)));
//   VORN_TRY(fs::remove_file("out/current"));
//   VORN_TRY(fs::remove_dir_all("out"));                 // the tree; a link at the top only itself
//
// Every path is any `path::AsPath` argument. A NUL byte in any of them
// fails with InvalidInput "data provided contains a nul byte" before the
// file system is touched; other failures are the system's errors. Nothing
// here retries after EINTR except the permission changes.
//
// `remove_dir_all` never follows a symbolic link, also when the tree
// changes while it runs (see nusk/sys/unix/fs/remove_dir_all.hpp); the
// first error ends it and what was removed stays removed. `copy` uses the
// library's own read and write loop, never a kernel-side copy, and refuses
// a destination that is the source itself (InvalidInput "the source and
// destination are the same file") rather than emptying it.
#pragma once

#include "nusk/fs/dir_builder.hpp"
#include "nusk/fs/permissions.hpp"
#include "nusk/io/error.hpp"
#include "nusk/path/path.hpp"
#include "nusk/path/path_buf.hpp"
#include "nusk/sys/unix/fs/copy.hpp"
#include "nusk/sys/unix/fs/operations.hpp"
#include "nusk/sys/unix/fs/remove_dir_all.hpp"
#include "vesh/primitives.hpp"

namespace nusk::fs {

// Removes a file or a symbolic link (unlink); not a directory.
template <path::AsPath P>
io::Result<void> remove_file(const P& path) {
  return sys::unix::fs::unlink(path::as_path(path));
}

// Removes an empty directory (rmdir).
template <path::AsPath P>
io::Result<void> remove_dir(const P& path) {
  return sys::unix::fs::rmdir(path::as_path(path));
}

// Removes a directory and everything below it.
template <path::AsPath P>
io::Result<void> remove_dir_all(const P& path) {
  return sys::unix::fs::remove_dir_all(path::as_path(path));
}

// Moves `from` to `to`, replacing what `to` names (rename).
template <path::AsPath P, path::AsPath Q>
io::Result<void> rename(const P& from, const Q& to) {
  return sys::unix::fs::rename(path::as_path(from), path::as_path(to));
}

// Copies the contents and permissions of the regular file `from` into
// `to`; the number of bytes copied.
template <path::AsPath P, path::AsPath Q>
io::Result<vesh::u64> copy(const P& from, const Q& to) {
  return sys::unix::fs::copy(path::as_path(from), path::as_path(to));
}

// A second name `link` for the file `original` (link).
template <path::AsPath P, path::AsPath Q>
io::Result<void> hard_link(const P& original, const Q& link) {
  return sys::unix::fs::link(path::as_path(original), path::as_path(link));
}

// A symbolic link at `link` holding the text of `original` (symlink).
template <path::AsPath P, path::AsPath Q>
io::Result<void> soft_link(const P& original, const Q& link) {
  return sys::unix::fs::symlink(path::as_path(original), path::as_path(link));
}

// The target of the symbolic link at `path`, of any length.
template <path::AsPath P>
io::Result<path::PathBuf> read_link(const P& path) {
  return path::as_path(path).read_link();
}

// The absolute path with every link, "." and ".." resolved (realpath).
template <path::AsPath P>
io::Result<path::PathBuf> canonicalize(const P& path) {
  return path::as_path(path).canonicalize();
}

// Creates the one directory `path`, mode 0777 before the umask.
template <path::AsPath P>
io::Result<void> create_dir(const P& path) {
  return DirBuilder().create(path);
}

// Creates `path` and every missing ancestor; existing ones are fine.
template <path::AsPath P>
io::Result<void> create_dir_all(const P& path) {
  return DirBuilder().create_dir_all(path);
}

// Sets the mode of what `path` names, following links (chmod).
template <path::AsPath P>
io::Result<void> set_permissions(const P& path, Permissions perm) {
  return sys::unix::fs::set_perm(path::as_path(path), perm.as_inner());
}

}  // namespace nusk::fs
