// Creating one directory or a whole chain.

#include "nusk/fs/dir_builder.hpp"

#include "nusk/path/components.hpp"
#include "pilv/vec.hpp"

namespace nusk::fs {

io::Result<void> DirBuilder::_create(path::Path path) const {
  if (recursive_) return _create_dir_all(path);
  return inner_.mkdir(path);
}

io::Result<void> DirBuilder::_create_dir_all(path::Path path) const {
  if (path.components().next().is_none()) return vesh::Ok();
  // Up from the path until a directory is made or found, noting each one
  // still to make; then down again, making them. A directory that exists
  // by the time it is tried (made by another thread, or there all along)
  // counts as made.
  pilv::Vec<path::Path> missing;
  path::Path at = path;
  for (;;) {
    io::Result<void> made = inner_.mkdir(at);
    if (made.is_ok()) break;
    io::Error e = std::move(made).unwrap_err();
    if (e.kind() != io::ErrorKind::NotFound) {
      if (at.is_dir()) break;
      return vesh::Err(std::move(e));
    }
    vesh::Option<path::Path> parent = at.parent();
    if (parent.is_none()) return vesh::Err(io::Error(io::ErrorKind::Other, "failed to create whole tree"));
    missing.push(at);
    at = *parent;
    // The empty path (the parent of a relative name) is the working
    // directory: nothing to make.
    if (at.components().next().is_none()) break;
  }
  while (vesh::Option<path::Path> next = missing.pop()) {
    io::Result<void> made = inner_.mkdir(*next);
    if (made.is_err() && !next->is_dir()) return made;
  }
  return vesh::Ok();
}

}  // namespace nusk::fs
