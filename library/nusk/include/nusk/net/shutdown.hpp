// `Shutdown`: which halves of a connection `shutdown` closes.
//
//   stream.shutdown(nusk::net::Shutdown::Write);   // the peer reads the end of the stream
//   // Debug "Write"
#pragma once

#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str_/core.hpp"

namespace nusk::net {

// The values are those shutdown(2) takes.
enum class Shutdown : vesh::u8 {
  Read = 0,
  Write = 1,
  Both = 2,
};

// The variant's identifier.
constexpr vesh::str name(Shutdown how) {
  constexpr vesh::str NAMES[] = {"Read", "Write", "Both"};
  return NAMES[static_cast<vesh::u8>(how)];
}

}  // namespace nusk::net

template <>
struct vesh::fmt::Debug<nusk::net::Shutdown> {
  // Plain text, as a field-less enumeration prints: no padding.
  static Result fmt(nusk::net::Shutdown how, Formatter& f) { return f.write_str(nusk::net::name(how)); }
};
