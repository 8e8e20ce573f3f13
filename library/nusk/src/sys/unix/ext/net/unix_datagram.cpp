// Binding, connecting, sending to paths, receiving with the sender, and the
// Debug form of a Unix-domain datagram socket.

#include "nusk/sys/unix/ext/net/unix_datagram.hpp"

#include <sys/socket.h>

#include "nusk/sys/unix/cvt.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/num.hpp"

namespace nusk::sys::unix::ext::net {

namespace {

// Wraps datagram sockets addressed by file system paths. Paths go through sockaddr_un before the
// system call that uses them, so an unusable path fails early. Address queries and receives
// instead pass a callback to SocketAddr::new_, which supplies the storage to fill. Both receiving
// methods share this helper and differ only in their flags.
io::Result<std::pair<usize, SocketAddr>> recv_with_flags(const Socket& s, vesh::Slice<u8> buf, int flags) {
  usize count = 0;
  SocketAddr from = VORN_TRY(SocketAddr::new_([&](::sockaddr* a, ::socklen_t* l) -> io::Result<void> {
    // The callback's own result carries no value, so the byte count leaves through the captured
    // variable.
    count = VORN_TRY(s.recv_from_with_flags(buf, flags, a, l));
    return vesh::Ok();
  }));
  return vesh::Ok(std::pair<usize, SocketAddr>(count, from));
}

}  // namespace

io::Result<UnixDatagram> UnixDatagram::_bind(path::Path path) {
  // Converting first means that a bad path opens no socket.
  auto [addr, len] = VORN_TRY(sockaddr_un(path));
  // The socket closes when it goes out of scope on an error.
  Socket sock = VORN_TRY(Socket::new_raw(AF_UNIX, SOCK_DGRAM));
  // Binding creates the socket file, and fails if the path already exists.
  VORN_TRY(cvt(::bind(sock.as_raw_fd(), reinterpret_cast<const ::sockaddr*>(&addr), len)));
  return vesh::Ok(UnixDatagram(std::move(sock)));
}

// Without a bound address the socket can still send, but receivers see an unnamed sender.
io::Result<UnixDatagram> UnixDatagram::unbound() {
  Socket sock = VORN_TRY(Socket::new_raw(AF_UNIX, SOCK_DGRAM));
  return vesh::Ok(UnixDatagram(std::move(sock)));
}

io::Result<std::pair<UnixDatagram, UnixDatagram>> UnixDatagram::pair() {
  // The two sockets come connected to each other and have no path.
  auto [a, b] = VORN_TRY(Socket::new_pair(AF_UNIX, SOCK_DGRAM));
  return vesh::Ok(std::pair<UnixDatagram, UnixDatagram>(UnixDatagram(std::move(a)), UnixDatagram(std::move(b))));
}

io::Result<void> UnixDatagram::_connect(path::Path path) const {
  auto [addr, len] = VORN_TRY(sockaddr_un(path));
  // For datagrams this only sets the default destination and limits whose messages are received; a
  // later call may choose another peer.
  VORN_TRY(cvt(::connect(as_raw_fd(), reinterpret_cast<const ::sockaddr*>(&addr), len)));
  return vesh::Ok();
}

io::Result<SocketAddr> UnixDatagram::local_addr() const {
  return SocketAddr::new_([&](::sockaddr* a, ::socklen_t* l) { return cvt(::getsockname(as_raw_fd(), a, l)); });
}

// Fails while the socket is not connected.
io::Result<SocketAddr> UnixDatagram::peer_addr() const {
  return SocketAddr::new_([&](::sockaddr* a, ::socklen_t* l) { return cvt(::getpeername(as_raw_fd(), a, l)); });
}

io::Result<std::pair<usize, SocketAddr>> UnixDatagram::recv_from(vesh::Slice<u8> buf) const {
  return recv_with_flags(inner_, buf, 0);
}

io::Result<std::pair<usize, SocketAddr>> UnixDatagram::peek_from(vesh::Slice<u8> buf) const {
  // MSG_PEEK leaves the datagram queued, so the next receive returns it again.
  return recv_with_flags(inner_, buf, MSG_PEEK);
}

io::Result<usize> UnixDatagram::_send_to(vesh::Slice<const u8> buf, path::Path path) const {
  auto [addr, len] = VORN_TRY(sockaddr_un(path));
  // The destination holds for this one message and does not change a connected peer.
  return inner_.send_to(buf, reinterpret_cast<const ::sockaddr*>(&addr), len);
}

vesh::fmt::Result UnixDatagram::debug(vesh::fmt::Formatter& f) const {
  vesh::fmt::builders::DebugStruct d = f.debug_struct("UnixDatagram");
  d.field("fd", as_raw_fd());
  io::Result<SocketAddr> local = local_addr();
  if (local.is_ok()) d.field("local", local.value_unchecked());
  // An unconnected socket is a normal case here, so a failed lookup drops the field instead of
  // failing the output.
  io::Result<SocketAddr> peer = peer_addr();
  if (peer.is_ok()) d.field("peer", peer.value_unchecked());
  return d.finish();
}

}  // namespace nusk::sys::unix::ext::net
