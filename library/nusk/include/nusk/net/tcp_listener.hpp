// `TcpListener`: a socket that accepts TCP connections, and `Incoming`,
// the endless sequence of what it accepts.
//
//   using nusk::net::TcpListener;
//   TcpListener l = VORN_TRY(TcpListener::bind("127.0.0.1:0"));   // port 0: the kernel picks one
//   nusk::net::SocketAddr where = VORN_TRY(l.local_addr());        // the real port
//   auto [stream, peer] = VORN_TRY(l.accept());
//   for (const auto& conn : l.incoming()) {                        // never ends by itself
//     if (conn.is_err()) continue;
//     serve(conn.unwrap());
//   }
//   // Debug "TcpListener { addr: 127.0.0.1:8080, fd: 3 }"
//
// bind tries each address in order and reports the last error when none
// binds. The socket may bind an address whose old connections are still
// closing (SO_REUSEADDR) and queues up to 128 connections. Accepted
// streams are close-on-exec. The operations are const: threads may accept
// on one listener at once.
#pragma once

#include <utility>

#include "nusk/io/error.hpp"
#include "nusk/net/socket_addr.hpp"
#include "nusk/net/tcp_stream.hpp"
#include "nusk/net/to_socket_addrs.hpp"
#include "nusk/sys_common/net/tcp_listener.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/iter/next_cursor.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"

namespace nusk::net {

class Incoming;

class TcpListener {
 public:
  explicit TcpListener(sys_common::net::TcpListener inner) : inner_(std::move(inner)) {}

  // Listening on the first of the addresses `addr` names that binds.
  template <ToSocketAddrs A>
  static io::Result<TcpListener> bind(const A& addr) {
    return detail::each_addr(addr, [](const SocketAddr& a) -> io::Result<TcpListener> {
      return sys_common::net::TcpListener::bind(a).map(
          [](sys_common::net::TcpListener l) { return TcpListener(std::move(l)); });
    });
  }
  template <detail::Host H, detail::PortNumber P>
  static io::Result<TcpListener> bind(const H& host, P port) {
    return bind(std::pair<const H&, P>(host, port));
  }

  io::Result<SocketAddr> local_addr() const { return inner_.socket_addr(); }
  io::Result<TcpListener> try_clone() const {
    return inner_.duplicate().map([](sys_common::net::TcpListener l) { return TcpListener(std::move(l)); });
  }
  // Waits for the next connection; gives it and the peer's address.
  io::Result<std::pair<TcpStream, SocketAddr>> accept() const {
    auto accepted = VORN_TRY(inner_.accept());
    return vesh::Ok(std::pair<TcpStream, SocketAddr>(TcpStream(std::move(accepted.first)), accepted.second));
  }
  // The connections, one accept per step.
  Incoming incoming() const&;
  Incoming incoming() const&& = delete;

  io::Result<void> set_ttl(vesh::u32 ttl) const { return inner_.set_ttl(ttl); }
  io::Result<vesh::u32> ttl() const { return inner_.ttl(); }
  // Whether an IPv6 listener takes IPv6 connections only.
  io::Result<void> set_only_v6(bool only_v6) const { return inner_.set_only_v6(only_v6); }
  io::Result<bool> only_v6() const { return inner_.only_v6(); }
  io::Result<vesh::Option<io::Error>> take_error() const { return inner_.take_error(); }
  // Non-blocking, accept fails with WouldBlock while no connection waits.
  io::Result<void> set_nonblocking(bool nonblocking) const { return inner_.set_nonblocking(nonblocking); }

  int as_raw_fd() const { return inner_.socket().as_raw_fd(); }
  int into_raw_fd() && { return std::move(inner_).into_socket().into_inner().into_raw(); }
  // Takes ownership of `fd`, which must be a listening stream socket.
  static TcpListener from_raw_fd(int fd) {
    return TcpListener(sys_common::net::TcpListener(sys::unix::net::Socket(sys::unix::fd::FileDesc(fd))));
  }
  const sys_common::net::TcpListener& as_inner() const& { return inner_; }
  const sys_common::net::TcpListener& as_inner() && = delete;
  sys_common::net::TcpListener into_inner() && { return std::move(inner_); }

  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return inner_.debug(f); }

 private:
  sys_common::net::TcpListener inner_;
};

// Every step accepts one connection; the sequence never ends, so `next()`
// always gives a result. It borrows its listener.
class Incoming {
 public:
  explicit Incoming(const TcpListener& listener) : listener_(&listener) {}

  vesh::Option<io::Result<TcpStream>> next() {
    io::Result<std::pair<TcpStream, SocketAddr>> accepted = listener_->accept();
    if (accepted.is_err()) return io::Result<TcpStream>(vesh::Err(std::move(accepted).unwrap_err()));
    return io::Result<TcpStream>(vesh::Ok(std::move(std::move(accepted).unwrap().first)));
  }
  vesh::iter::NextCursor<Incoming> begin() { return vesh::iter::NextCursor<Incoming>(*this); }
  vesh::iter::End end() { return {}; }

  // "Incoming { listener: TcpListener { .. } }"
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const {
    return f.debug_struct("Incoming").field("listener", *listener_).finish();
  }

 private:
  const TcpListener* listener_;
};

inline Incoming TcpListener::incoming() const& { return Incoming(*this); }

}  // namespace nusk::net
