// The shared TCP stream beneath nusk::net::TcpStream: one connected socket
// and the operations on it, for one socket address at a time.
//
//   using nusk::sys_common::net::TcpStream;
//   TcpStream s = VORN_TRY(TcpStream::connect(addr));     // connect, retried after EINTR
//   VORN_TRY(s.set_read_timeout(Duration::from_secs(1)));
//   vesh::usize n = VORN_TRY(s.read(buf));
//   // Debug "TcpStream { addr: 127.0.0.1:50412, peer: 127.0.0.1:8080, fd: 3 }"
#pragma once

#include <sys/socket.h>

#include <utility>

#include "nusk/io/error.hpp"
#include "nusk/io/io_slice.hpp"
#include "nusk/net/shutdown.hpp"
#include "nusk/net/socket_addr.hpp"
#include "nusk/sys/unix/net/socket.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"
#include "vesh/time/duration.hpp"

namespace nusk::sys_common::net {

using sys::unix::net::Socket;
using vesh::u32;
using vesh::u8;
using vesh::usize;
using vesh::time::Duration;

class TcpStream {
 public:
  explicit TcpStream(Socket inner) : inner_(std::move(inner)) {}

  // A new stream socket connected to `addr`; closed again on failure.
  VORN_EXPORT static io::Result<TcpStream> connect(const nusk::net::SocketAddr& addr);
  VORN_EXPORT static io::Result<TcpStream> connect_timeout(const nusk::net::SocketAddr& addr, Duration timeout);

  io::Result<void> set_read_timeout(vesh::Option<Duration> t) const { return inner_.set_timeout(t, SO_RCVTIMEO); }
  io::Result<void> set_write_timeout(vesh::Option<Duration> t) const { return inner_.set_timeout(t, SO_SNDTIMEO); }
  io::Result<vesh::Option<Duration>> read_timeout() const { return inner_.timeout(SO_RCVTIMEO); }
  io::Result<vesh::Option<Duration>> write_timeout() const { return inner_.timeout(SO_SNDTIMEO); }

  io::Result<usize> peek(vesh::Slice<u8> buf) const { return inner_.peek(buf); }
  io::Result<usize> read(vesh::Slice<u8> buf) const { return inner_.read(buf); }
  io::Result<usize> read_vectored(vesh::Slice<io::IoSliceMut> bufs) const { return inner_.read_vectored(bufs); }
  io::Result<usize> write(vesh::Slice<const u8> buf) const { return inner_.write(buf); }
  io::Result<usize> write_vectored(vesh::Slice<const io::IoSlice> bufs) const { return inner_.write_vectored(bufs); }

  VORN_EXPORT io::Result<nusk::net::SocketAddr> peer_addr() const;
  VORN_EXPORT io::Result<nusk::net::SocketAddr> socket_addr() const;
  io::Result<void> shutdown(nusk::net::Shutdown how) const { return inner_.shutdown(how); }
  io::Result<TcpStream> duplicate() const {
    return inner_.duplicate().map([](Socket s) { return TcpStream(std::move(s)); });
  }
  io::Result<void> set_nodelay(bool nodelay) const { return inner_.set_nodelay(nodelay); }
  io::Result<bool> nodelay() const { return inner_.nodelay(); }
  // IP_TTL.
  VORN_EXPORT io::Result<void> set_ttl(u32 ttl) const;
  VORN_EXPORT io::Result<u32> ttl() const;
  io::Result<vesh::Option<io::Error>> take_error() const { return inner_.take_error(); }
  io::Result<void> set_nonblocking(bool nonblocking) const { return inner_.set_nonblocking(nonblocking); }

  const Socket& socket() const& { return inner_; }
  const Socket& socket() && = delete;
  Socket into_socket() && { return std::move(inner_); }

  // "TcpStream" with "addr" and "peer" when they can be read, and "fd".
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

 private:
  Socket inner_;
};

}  // namespace nusk::sys_common::net
