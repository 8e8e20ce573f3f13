// `readlink`: the target of a symbolic link, whatever its length.
//
//   nusk::path::PathBuf target = VORN_TRY(nusk::sys::unix::fs::readlink("/proc/self/exe"));
//
// The target is read into a 256-byte buffer, which doubles for as long as
// the kernel fills it completely (the target may have been cut).
#pragma once

#include "nusk/io/error.hpp"
#include "vesh/config.hpp"

namespace nusk::path {
class Path;
class PathBuf;
}  // namespace nusk::path

namespace nusk::sys::unix::fs {

VORN_EXPORT io::Result<path::PathBuf> readlink(path::Path p);

}  // namespace nusk::sys::unix::fs
