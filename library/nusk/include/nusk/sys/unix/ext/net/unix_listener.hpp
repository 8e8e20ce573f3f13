// `UnixListener`: a Unix-domain socket that accepts stream connections,
// and `Incoming`, the endless sequence of what it accepts.
//
//   using nusk::sys::unix::ext::net::UnixListener;   // also nusk::os::unix::net
//   UnixListener l = VORN_TRY(UnixListener::bind("/run/app.sock"));   // the file must not exist
//   auto [stream, peer] = VORN_TRY(l.accept());       // peer is usually unnamed
//   for (const auto& conn : l.incoming()) ...         // one accept per step, never ends
//   // Debug "UnixListener { fd: 3, local: \"/run/app.sock\" (pathname) }"
//
// The socket file stays after the listener is dropped; removing it is the
// program's business. The listener queues up to 128 connections.
#pragma once

#include <utility>

#include "nusk/io/error.hpp"
#include "nusk/path/path.hpp"
#include "nusk/sys/unix/ext/net/socket_addr.hpp"
#include "nusk/sys/unix/ext/net/unix_stream.hpp"
#include "nusk/sys/unix/net/socket.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/iter/next_cursor.hpp"
#include "vesh/option.hpp"

namespace nusk::sys::unix::ext::net {

class Incoming;

class UnixListener {
 public:
  explicit UnixListener(Socket inner) : inner_(std::move(inner)) {}

  // A socket at `path`, listening; a bad path fails before any socket is
  // made.
  template <path::AsPath P>
  static io::Result<UnixListener> bind(const P& path) {
    return _bind(path::as_path(path));
  }
  VORN_EXPORT static io::Result<UnixListener> _bind(path::Path path);

  // The next connection and the address of its other end.
  VORN_EXPORT io::Result<std::pair<UnixStream, SocketAddr>> accept() const;
  Incoming incoming() const&;
  Incoming incoming() const&& = delete;
  io::Result<UnixListener> try_clone() const {
    return inner_.duplicate().map([](Socket s) { return UnixListener(std::move(s)); });
  }
  VORN_EXPORT io::Result<SocketAddr> local_addr() const;
  io::Result<void> set_nonblocking(bool nonblocking) const { return inner_.set_nonblocking(nonblocking); }
  io::Result<vesh::Option<io::Error>> take_error() const { return inner_.take_error(); }

  int as_raw_fd() const { return inner_.as_raw_fd(); }
  int into_raw_fd() && { return std::move(inner_).into_inner().into_raw(); }
  // Takes ownership of `fd`, which must be a listening Unix stream socket.
  static UnixListener from_raw_fd(int fd) { return UnixListener(Socket(fd::FileDesc(fd))); }
  const Socket& as_inner() const& { return inner_; }
  const Socket& as_inner() && = delete;

  // "UnixListener" with "fd", and "local" when it can be read.
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

 private:
  Socket inner_;
};

// Every step accepts one connection; the sequence never ends, so `next()`
// always gives a result. It borrows its listener.
class Incoming {
 public:
  explicit Incoming(const UnixListener& listener) : listener_(&listener) {}

  vesh::Option<io::Result<UnixStream>> next() {
    io::Result<std::pair<UnixStream, SocketAddr>> accepted = listener_->accept();
    if (accepted.is_err()) return io::Result<UnixStream>(vesh::Err(std::move(accepted).unwrap_err()));
    return io::Result<UnixStream>(vesh::Ok(std::move(std::move(accepted).unwrap().first)));
  }
  vesh::iter::NextCursor<Incoming> begin() { return vesh::iter::NextCursor<Incoming>(*this); }
  vesh::iter::End end() { return {}; }

  // "Incoming { listener: UnixListener { .. } }"
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const {
    return f.debug_struct("Incoming").field("listener", *listener_).finish();
  }

 private:
  const UnixListener* listener_;
};

inline Incoming UnixListener::incoming() const& { return Incoming(*this); }

}  // namespace nusk::sys::unix::ext::net
