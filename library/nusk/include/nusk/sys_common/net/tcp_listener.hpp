// The shared TCP listener beneath nusk::net::TcpListener: one listening
// socket, for one socket address.
//
//   using nusk::sys_common::net::TcpListener;
//   TcpListener l = VORN_TRY(TcpListener::bind(addr));   // SO_REUSEADDR, bind, listen(128)
//   auto [stream, peer] = VORN_TRY(l.accept());          // accept4, close-on-exec
//   // Debug "TcpListener { addr: 127.0.0.1:8080, fd: 3 }"
#pragma once

#include <utility>

#include "nusk/io/error.hpp"
#include "nusk/net/socket_addr.hpp"
#include "nusk/sys/unix/net/socket.hpp"
#include "nusk/sys_common/net/tcp_stream.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"

namespace nusk::sys_common::net {

class TcpListener {
 public:
  explicit TcpListener(Socket inner) : inner_(std::move(inner)) {}

  // A new stream socket that may reuse the address of connections still
  // closing, bound to `addr`, listening with a backlog of 128; closed again
  // on failure.
  VORN_EXPORT static io::Result<TcpListener> bind(const nusk::net::SocketAddr& addr);

  VORN_EXPORT io::Result<nusk::net::SocketAddr> socket_addr() const;
  // The next connection and its peer; a peer address of an unknown family
  // closes the new connection and fails.
  VORN_EXPORT io::Result<std::pair<TcpStream, nusk::net::SocketAddr>> accept() const;
  io::Result<TcpListener> duplicate() const {
    return inner_.duplicate().map([](Socket s) { return TcpListener(std::move(s)); });
  }
  VORN_EXPORT io::Result<void> set_ttl(u32 ttl) const;
  VORN_EXPORT io::Result<u32> ttl() const;
  // IPV6_V6ONLY.
  VORN_EXPORT io::Result<void> set_only_v6(bool only_v6) const;
  VORN_EXPORT io::Result<bool> only_v6() const;
  io::Result<vesh::Option<io::Error>> take_error() const { return inner_.take_error(); }
  io::Result<void> set_nonblocking(bool nonblocking) const { return inner_.set_nonblocking(nonblocking); }

  const Socket& socket() const& { return inner_; }
  const Socket& socket() && = delete;
  Socket into_socket() && { return std::move(inner_); }

  // "TcpListener" with "addr" when it can be read, and "fd".
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

 private:
  Socket inner_;
};

}  // namespace nusk::sys_common::net
