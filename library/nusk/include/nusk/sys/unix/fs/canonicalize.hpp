// `canonicalize`: the absolute form of a path with every symbolic link,
// "." and ".." resolved, as the C library's realpath finds it.
//
//   nusk::path::PathBuf real = VORN_TRY(nusk::sys::unix::fs::canonicalize("../lib/./x"));
#pragma once

#include "nusk/io/error.hpp"
#include "vesh/config.hpp"

namespace nusk::path {
class Path;
class PathBuf;
}  // namespace nusk::path

namespace nusk::sys::unix::fs {

VORN_EXPORT io::Result<path::PathBuf> canonicalize(path::Path p);

}  // namespace nusk::sys::unix::fs
