// `remove_dir_all`: a directory and everything below it, without ever
// following a symbolic link, however the tree changes meanwhile.
//
//   VORN_TRY(nusk::sys::unix::fs::remove_dir_all("build/tmp"));
//
// A symbolic link at the top is removed itself, its target left alone.
// Otherwise the walk holds each directory open and works relative to that
// descriptor: it lists the directory (fdopendir), removes entries with
// unlinkat, descends with openat(O_NOFOLLOW | O_DIRECTORY) and removes a
// directory it emptied with unlinkat(AT_REMOVEDIR) from its parent. No step
// resolves a path through the tree, so a directory swapped for a link to
// somewhere else between the listing and the removal makes a step fail
// (ELOOP, ENOTDIR) instead of reaching outside the tree. The top directory
// goes last, by its path (rmdir, which never follows a link either).
//
// The walk is a loop, not a recursion, and keeps at most `MAX_OPEN_DIRS`
// directories open: deeper down it closes the shallowest open one, noting
// its device and inode, and on the way back reopens it through ".." of its
// child. Finding another directory there (the child was moved out of the
// tree) ends the walk with Other "a directory was moved out of the tree
// during its removal". So trees of any depth are removed with a bounded
// number of descriptors and a bounded stack.
//
// The first error ends the walk and is returned; what was removed stays
// removed.
#pragma once

#include "nusk/io/error.hpp"
#include "vesh/config.hpp"
#include "vesh/primitives.hpp"

namespace nusk::path {
class Path;
}  // namespace nusk::path

namespace nusk::sys::unix::fs {

inline constexpr vesh::usize MAX_OPEN_DIRS = 32;

VORN_EXPORT io::Result<void> remove_dir_all(path::Path p);

}  // namespace nusk::sys::unix::fs
