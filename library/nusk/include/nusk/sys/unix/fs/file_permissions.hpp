// `FilePermissions`: the mode of a file as its permissions, file-type bits
// included.
//
//   FilePermissions p = FilePermissions::from_mode(0o444);
//   p.readonly();            // true: no write bit (0o222) is set
//   p.set_readonly(false);   // sets all three write bits: 0o666
//   // Debug "FilePermissions { mode: 438 }"
#pragma once

#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/primitives.hpp"

namespace nusk::sys::unix::fs {

class FilePermissions {
 public:
  static constexpr FilePermissions from_mode(vesh::u32 mode) { return FilePermissions(mode); }

  constexpr bool readonly() const { return (mode_ & WRITE_BITS) == 0; }
  // Clears all three write bits, or sets all three (owner, group and
  // others), whatever they were.
  constexpr void set_readonly(bool readonly) {
    if (readonly)
      mode_ &= ~WRITE_BITS;
    else
      mode_ |= WRITE_BITS;
  }
  constexpr vesh::u32 mode() const { return mode_; }
  constexpr void set_mode(vesh::u32 mode) { mode_ = mode; }

  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;
  friend constexpr bool operator==(FilePermissions, FilePermissions) = default;

 private:
  static constexpr vesh::u32 WRITE_BITS = 0222;
  constexpr explicit FilePermissions(vesh::u32 mode) : mode_(mode) {}
  vesh::u32 mode_;
};

}  // namespace nusk::sys::unix::fs
