// Connecting, the addresses, TTL and the Debug form of a TCP stream.

#include "nusk/sys_common/net/tcp_stream.hpp"

#include <netinet/in.h>
#include <sys/socket.h>

#include "nusk/sys/unix/cvt.hpp"
#include "nusk/sys_common/net/sockaddr.hpp"
#include "nusk/sys_common/net/sockopt.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/num.hpp"

namespace nusk::sys_common::net {

// Opens TCP connections and queries them through the socket kept in inner_. Both ways of
// connecting create a socket from the address, connect it and move it into the stream only after
// success, so callers never receive an unconnected stream from them. Addresses are asked of the
// kernel on each call through sockname, and the TTL is read and written as a socket option.
io::Result<TcpStream> TcpStream::connect(const nusk::net::SocketAddr& addr) {
  // The socket closes when it goes out of scope on an error.
  Socket sock = VORN_TRY(Socket::new_(addr, SOCK_STREAM));
  VORN_TRY(sys::unix::cvt_r([&] { return ::connect(sock.as_raw_fd(), addr.as_sockaddr(), addr.sockaddr_len()); }));
  return vesh::Ok(TcpStream(std::move(sock)));
}

io::Result<TcpStream> TcpStream::connect_timeout(const nusk::net::SocketAddr& addr, Duration timeout) {
  Socket sock = VORN_TRY(Socket::new_(addr, SOCK_STREAM));
  VORN_TRY(sock.connect_timeout(addr, timeout));
  return vesh::Ok(TcpStream(std::move(sock)));
}

// getpeername fails when the socket has no peer, and that error goes to the caller.
io::Result<nusk::net::SocketAddr> TcpStream::peer_addr() const { return sockname(::getpeername, inner_.as_raw_fd()); }

io::Result<nusk::net::SocketAddr> TcpStream::socket_addr() const {
  return sockname(::getsockname, inner_.as_raw_fd());
}

io::Result<void> TcpStream::set_ttl(u32 ttl) const {
  // IP_TTL is exchanged as a C int, hence the casts here and in ttl().
  return setsockopt(inner_, IPPROTO_IP, IP_TTL, static_cast<int>(ttl));
}

io::Result<u32> TcpStream::ttl() const {
  int raw = VORN_TRY(getsockopt<int>(inner_, IPPROTO_IP, IP_TTL));
  return vesh::Ok(static_cast<u32>(raw));
}

vesh::fmt::Result TcpStream::debug(vesh::fmt::Formatter& f) const {
  vesh::fmt::builders::DebugStruct d = f.debug_struct("TcpStream");
  io::Result<nusk::net::SocketAddr> local = socket_addr();
  if (local.is_ok()) d.field("addr", local.value_unchecked());
  io::Result<nusk::net::SocketAddr> peer = peer_addr();
  // An address that cannot be read is left out instead of failing the output, so a stream that has
  // lost its peer can still print its fd.
  if (peer.is_ok()) d.field("peer", peer.value_unchecked());
  return d.field("fd", inner_.as_raw_fd()).finish();
}

}  // namespace nusk::sys_common::net
