// The address of a Unix-domain socket: a path name, an abstract name, or
// none at all (unnamed).
//
//   using nusk::sys::unix::ext::net::SocketAddr;
//   SocketAddr a = VORN_TRY(listener.local_addr());
//   a.as_pathname();          // Some("/run/app.sock") for a path name
//   a.is_unnamed();           // true for an unbound socket or one side of a pair
//   a.as_abstract_name();     // Some(bytes) for a name in the abstract namespace
//   // Debug "\"/run/app.sock\" (pathname)", "\"app\\x00x\" (abstract)", "(unnamed)"
//
// The kind follows from the length the kernel reported: no path bytes is
// unnamed, a first path byte 0 is abstract (the rest, every byte of it, is
// the name), anything else a path name ending in a NUL. A path given to
// bind, connect or send_to must hold no NUL byte (InvalidInput "paths may
// not contain interior null bytes") and be shorter than 108 bytes
// (InvalidInput "path must be shorter than SUN_LEN"), so abstract names are
// only ever received.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>
#include <utility>

#include "nusk/io/error.hpp"
#include "nusk/path/path.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"

namespace nusk::sys::unix::ext::net {

using vesh::u8;
using vesh::usize;

// `path` as the C structure and its length: 2 for the empty path, else 2,
// the bytes and the terminating NUL.
VORN_EXPORT io::Result<std::pair<::sockaddr_un, ::socklen_t>> sockaddr_un(path::Path path);

class SocketAddr {
 public:
  // The address `fill` writes into a zeroed structure of full size
  // (getsockname, recvfrom, ...): `fill(addr, len)` gives an io::Result.
  template <class F>
  static io::Result<SocketAddr> new_(F&& fill) {
    ::sockaddr_un addr;
    std::memset(&addr, 0, sizeof addr);
    ::socklen_t len = sizeof addr;
    VORN_TRY(fill(reinterpret_cast<::sockaddr*>(&addr), &len));
    return from_parts(addr, len);
  }
  // A length of 0 (a datagram from an unnamed socket) is the unnamed
  // address; otherwise the family must be AF_UNIX, else InvalidInput "file
  // descriptor did not correspond to a Unix socket".
  VORN_EXPORT static io::Result<SocketAddr> from_parts(const ::sockaddr_un& addr, ::socklen_t len);

  bool is_unnamed() const { return kind() == Kind::Unnamed; }
  // The path of a path-name address.
  VORN_EXPORT vesh::Option<path::Path> as_pathname() const&;
  vesh::Option<path::Path> as_pathname() const&& = delete;
  // The name of an abstract address, without its leading NUL.
  VORN_EXPORT vesh::Option<vesh::Slice<const u8>> as_abstract_name() const&;
  vesh::Option<vesh::Slice<const u8>> as_abstract_name() const&& = delete;

  // The structure as the kernel gave it, and its length.
  const ::sockaddr* as_sockaddr() const& { return reinterpret_cast<const ::sockaddr*>(&addr_); }
  const ::sockaddr* as_sockaddr() const&& = delete;
  ::socklen_t sockaddr_len() const { return len_; }

  // "(unnamed)"; the abstract name quoted with every byte escaped, then
  // " (abstract)"; the path's Debug form, then " (pathname)". Display is
  // the same text.
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;
  vesh::fmt::Result display(vesh::fmt::Formatter& f) const { return debug(f); }

 private:
  enum class Kind : u8 { Unnamed, Abstract, Pathname };

  SocketAddr(const ::sockaddr_un& addr, ::socklen_t len) : addr_(addr), len_(len) {}

  // The path bytes the length covers; never more than the structure
  // holds, whatever length was reported.
  usize path_len() const;
  VORN_EXPORT Kind kind() const;

  ::sockaddr_un addr_;
  ::socklen_t len_;
};

}  // namespace nusk::sys::unix::ext::net
