// `UnixDatagram`: a Unix-domain datagram socket, closed when it is dropped.
//
//   using nusk::sys::unix::ext::net::UnixDatagram;   // also nusk::os::unix::net
//   UnixDatagram server = VORN_TRY(UnixDatagram::bind("/run/app.dgram"));
//   UnixDatagram client = VORN_TRY(UnixDatagram::unbound());
//   VORN_TRY(client.send_to("ping", "/run/app.dgram"));
//   auto [n, from] = VORN_TRY(server.recv_from(buf));   // from: (unnamed) for an unbound sender
//   auto [a, b] = VORN_TRY(UnixDatagram::pair());
//   // Debug "UnixDatagram { fd: 3, local: \"/run/app.dgram\" (pathname) }"
//
// Each receive takes exactly one datagram; bytes beyond the buffer are
// lost. Sends never raise SIGPIPE. The operations are const and may be used
// from several threads at once.
#pragma once

#include <sys/socket.h>

#include <utility>

#include "nusk/io/error.hpp"
#include "nusk/net/shutdown.hpp"
#include "nusk/path/path.hpp"
#include "nusk/sys/unix/ext/net/socket_addr.hpp"
#include "nusk/sys/unix/net/socket.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"
#include "vesh/slice/byte_slice.hpp"
#include "vesh/time/duration.hpp"

namespace nusk::sys::unix::ext::net {

using sys::unix::net::Socket;
using vesh::time::Duration;

class UnixDatagram {
 public:
  explicit UnixDatagram(Socket inner) : inner_(std::move(inner)) {}

  // Bound to `path`; a bad path fails before any socket is made.
  template <path::AsPath P>
  static io::Result<UnixDatagram> bind(const P& path) {
    return _bind(path::as_path(path));
  }
  VORN_EXPORT static io::Result<UnixDatagram> _bind(path::Path path);
  // Bound to nothing: it can send, and receive once connected.
  VORN_EXPORT static io::Result<UnixDatagram> unbound();
  // Two sockets connected to each other.
  VORN_EXPORT static io::Result<std::pair<UnixDatagram, UnixDatagram>> pair();

  // The one peer of send and recv.
  template <path::AsPath P>
  io::Result<void> connect(const P& path) const {
    return _connect(path::as_path(path));
  }
  VORN_EXPORT io::Result<void> _connect(path::Path path) const;

  io::Result<UnixDatagram> try_clone() const {
    return inner_.duplicate().map([](Socket s) { return UnixDatagram(std::move(s)); });
  }
  VORN_EXPORT io::Result<SocketAddr> local_addr() const;
  VORN_EXPORT io::Result<SocketAddr> peer_addr() const;

  // One datagram and its sender; peek_from leaves it to be received again.
  VORN_EXPORT io::Result<std::pair<usize, SocketAddr>> recv_from(vesh::Slice<u8> buf) const;
  VORN_EXPORT io::Result<std::pair<usize, SocketAddr>> peek_from(vesh::Slice<u8> buf) const;
  io::Result<usize> recv(vesh::Slice<u8> buf) const { return inner_.read(buf); }
  io::Result<usize> peek(vesh::Slice<u8> buf) const { return inner_.peek(buf); }
  // One datagram to the socket at `path`.
  template <path::AsPath P>
  io::Result<usize> send_to(vesh::ByteSlice buf, const P& path) const {
    return _send_to(buf, path::as_path(path));
  }
  VORN_EXPORT io::Result<usize> _send_to(vesh::Slice<const u8> buf, path::Path path) const;
  io::Result<usize> send(vesh::ByteSlice buf) const { return inner_.write(buf); }

  io::Result<void> set_read_timeout(vesh::Option<Duration> t) const { return inner_.set_timeout(t, SO_RCVTIMEO); }
  io::Result<void> set_write_timeout(vesh::Option<Duration> t) const { return inner_.set_timeout(t, SO_SNDTIMEO); }
  io::Result<vesh::Option<Duration>> read_timeout() const { return inner_.timeout(SO_RCVTIMEO); }
  io::Result<vesh::Option<Duration>> write_timeout() const { return inner_.timeout(SO_SNDTIMEO); }
  io::Result<void> set_nonblocking(bool nonblocking) const { return inner_.set_nonblocking(nonblocking); }
  io::Result<vesh::Option<io::Error>> take_error() const { return inner_.take_error(); }
  io::Result<void> shutdown(nusk::net::Shutdown how) const { return inner_.shutdown(how); }

  int as_raw_fd() const { return inner_.as_raw_fd(); }
  int into_raw_fd() && { return std::move(inner_).into_inner().into_raw(); }
  // Takes ownership of `fd`, which must be a Unix datagram socket.
  static UnixDatagram from_raw_fd(int fd) { return UnixDatagram(Socket(fd::FileDesc(fd))); }
  const Socket& as_inner() const& { return inner_; }
  const Socket& as_inner() && = delete;

  // "UnixDatagram" with "fd", and "local" and "peer" when they can be read.
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

 private:
  Socket inner_;
};

}  // namespace nusk::sys::unix::ext::net
