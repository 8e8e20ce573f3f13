// `FileType`: the kind of a file, the file-type bits of its mode.
//
//   nusk::sys::unix::fs::FileType t(attr.as_stat().st_mode);
//   t.is_dir();  t.is_file();  t.is_symlink();   // and devices, FIFOs, sockets
//   // Debug "FileType { mode: 16877 }"
#pragma once

#include <sys/stat.h>

#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/primitives.hpp"

namespace nusk::sys::unix::fs {

using vesh::u32;

class FileType {
 public:
  constexpr explicit FileType(u32 mode) : mode_(mode) {}

  // Whether the type bits of the mode are `type_bits` (one of the S_IF* values).
  constexpr bool is(u32 type_bits) const { return (mode_ & S_IFMT) == type_bits; }
  constexpr bool is_dir() const { return is(S_IFDIR); }
  constexpr bool is_file() const { return is(S_IFREG); }
  constexpr bool is_symlink() const { return is(S_IFLNK); }
  constexpr bool is_block_device() const { return is(S_IFBLK); }
  constexpr bool is_char_device() const { return is(S_IFCHR); }
  constexpr bool is_fifo() const { return is(S_IFIFO); }
  constexpr bool is_socket() const { return is(S_IFSOCK); }
  constexpr u32 mode() const { return mode_; }

  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;
  friend constexpr bool operator==(FileType, FileType) = default;

 private:
  u32 mode_;
};

}  // namespace nusk::sys::unix::fs
