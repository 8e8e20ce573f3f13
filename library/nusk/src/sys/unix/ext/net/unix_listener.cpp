// Binding, accepting and the Debug form of a Unix-domain listener.

#include "nusk/sys/unix/ext/net/unix_listener.hpp"

#include <sys/socket.h>

#include "nusk/sys/unix/cvt.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/num.hpp"

namespace nusk::sys::unix::ext::net {

namespace {

// Connections the kernel queues before accept takes them.
constexpr int BACKLOG = 128;

}  // namespace

io::Result<UnixListener> UnixListener::_bind(path::Path path) {
  auto [addr, len] = VORN_TRY(sockaddr_un(path));
  // The socket closes when it goes out of scope on an error.
  Socket sock = VORN_TRY(Socket::new_raw(AF_UNIX, SOCK_STREAM));
  VORN_TRY(cvt(::bind(sock.as_raw_fd(), reinterpret_cast<const ::sockaddr*>(&addr), len)));
  VORN_TRY(cvt(::listen(sock.as_raw_fd(), BACKLOG)));
  return vesh::Ok(UnixListener(std::move(sock)));
}

io::Result<std::pair<UnixStream, SocketAddr>> UnixListener::accept() const {
  ::sockaddr_un storage;
  std::memset(&storage, 0, sizeof storage);
  ::socklen_t len = sizeof storage;
  Socket sock = VORN_TRY(inner_.accept(reinterpret_cast<::sockaddr*>(&storage), &len));
  SocketAddr peer = VORN_TRY(SocketAddr::from_parts(storage, len));
  return vesh::Ok(std::pair<UnixStream, SocketAddr>(UnixStream(std::move(sock)), peer));
}

io::Result<SocketAddr> UnixListener::local_addr() const {
  return SocketAddr::new_([&](::sockaddr* a, ::socklen_t* l) { return cvt(::getsockname(as_raw_fd(), a, l)); });
}

vesh::fmt::Result UnixListener::debug(vesh::fmt::Formatter& f) const {
  vesh::fmt::builders::DebugStruct d = f.debug_struct("UnixListener");
  d.field("fd", as_raw_fd());
  io::Result<SocketAddr> local = local_addr();
  if (local.is_ok()) d.field("local", local.value_unchecked());
  return d.finish();
}

}  // namespace nusk::sys::unix::ext::net
