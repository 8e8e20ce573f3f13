// `FileType`: what kind of file a Metadata or DirEntry describes.
//
//   nusk::fs::FileType t = VORN_TRY(entry.file_type());
//   if (t.is_dir()) ...
//   t.is_symlink();  t.is_fifo();  t.is_socket();  t.is_block_device();  t.is_char_device();
//   // Debug "FileType(FileType { mode: 16877 })"
#pragma once

#include "nusk/sys/unix/fs/file_type.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/formatter.hpp"

namespace nusk::fs {

class FileType {
 public:
  constexpr explicit FileType(sys::unix::fs::FileType inner) : inner_(inner) {}

  constexpr bool is_dir() const { return inner_.is_dir(); }
  constexpr bool is_file() const { return inner_.is_file(); }
  constexpr bool is_symlink() const { return inner_.is_symlink(); }
  constexpr bool is_block_device() const { return inner_.is_block_device(); }
  constexpr bool is_char_device() const { return inner_.is_char_device(); }
  constexpr bool is_fifo() const { return inner_.is_fifo(); }
  constexpr bool is_socket() const { return inner_.is_socket(); }

  constexpr sys::unix::fs::FileType as_inner() const { return inner_; }
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return f.debug_tuple("FileType").field(inner_).finish(); }
  friend constexpr bool operator==(FileType, FileType) = default;

 private:
  sys::unix::fs::FileType inner_;
};

}  // namespace nusk::fs
