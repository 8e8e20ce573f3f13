// `Permissions`: the permission bits of a file.
//
//   nusk::fs::Permissions p = VORN_TRY(nusk::fs::metadata(path)).permissions();
//   p.readonly();                     // no write bit set
//   p.set_readonly(false);            // sets the write bits of owner, group and others
//   VORN_TRY(file.set_permissions(p));
//   nusk::fs::Permissions::from_mode(0600).mode();   // 0600
//   // Debug "Permissions(FilePermissions { mode: 33188 })"
#pragma once

#include "nusk/sys/unix/fs/file_permissions.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/primitives.hpp"

namespace nusk::fs {

class Permissions {
 public:
  constexpr explicit Permissions(sys::unix::fs::FilePermissions inner) : inner_(inner) {}
  static constexpr Permissions from_mode(vesh::u32 mode) {
    return Permissions(sys::unix::fs::FilePermissions::from_mode(mode));
  }

  constexpr bool readonly() const { return inner_.readonly(); }
  constexpr void set_readonly(bool readonly) { inner_.set_readonly(readonly); }
  // The whole mode, file-type bits included when it came from a file.
  constexpr vesh::u32 mode() const { return inner_.mode(); }
  constexpr void set_mode(vesh::u32 mode) { inner_.set_mode(mode); }

  constexpr sys::unix::fs::FilePermissions as_inner() const { return inner_; }
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const {
    return f.debug_tuple("Permissions").field(inner_).finish();
  }
  friend constexpr bool operator==(Permissions, Permissions) = default;

 private:
  sys::unix::fs::FilePermissions inner_;
};

}  // namespace nusk::fs
