// `Initializer`: whether a reader needs its buffer zero-filled before a
// `read`.
//
//   nusk::io::Initializer init = reader.initializer();
//   init.initialize(spare);   // zeroes `spare` only when the reader asks for it
//
// A reader over a descriptor hands the buffer to the kernel, which never
// looks at what was there, so it reports `nop()`; a reader that might look
// at the bytes it is given (or any reader that does not say) gets
// `zeroing()`, so it never sees stale heap contents.
#pragma once

#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"

namespace nusk::io {

class Initializer {
 public:
  static constexpr Initializer zeroing() { return Initializer(true); }
  static constexpr Initializer nop() { return Initializer(false); }

  constexpr bool should_initialize() const { return zero_; }
  void initialize(vesh::Slice<vesh::u8> buf) const {
    if (zero_ && !buf.is_empty()) __builtin_memset(buf.as_ptr(), 0, buf.len());
  }

  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return f.debug_tuple("Initializer").field(zero_).finish(); }

 private:
  constexpr explicit Initializer(bool zero) : zero_(zero) {}
  bool zero_;
};

}  // namespace nusk::io
