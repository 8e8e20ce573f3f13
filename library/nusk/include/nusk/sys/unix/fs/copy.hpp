// `copy`: the contents of one regular file written into another, with the
// source's permissions.
//
//   vesh::u64 n = VORN_TRY(nusk::sys::unix::fs::copy("in.bin", "out.bin"));
//
// The source must be a regular file (InvalidInput "the source path is not
// an existing regular file" otherwise, found after opening it). The
// destination is created with the source's mode, or, when it exists as a
// regular file, cut to length 0 and given that mode (fchmod), while a FIFO
// or device keeps its own. A destination that is the source itself (the
// same path, a hard link, a symbolic link to it) fails with InvalidInput
// "the source and destination are the same file" before anything is cut.
// The bytes go through the shared copy loop (one 8192-byte buffer, read
// and write_all), never a kernel-side copy. The count is of bytes
// written. Both files are closed on every way out.
#pragma once

#include "nusk/io/error.hpp"
#include "vesh/config.hpp"
#include "vesh/primitives.hpp"

namespace nusk::path {
class Path;
}  // namespace nusk::path

namespace nusk::sys::unix::fs {

VORN_EXPORT io::Result<vesh::u64> copy(path::Path from, path::Path to);

}  // namespace nusk::sys::unix::fs
