// Binding, accepting, the options and the Debug form of a TCP listener.

#include "nusk/sys_common/net/tcp_listener.hpp"

#include <netinet/in.h>
#include <sys/socket.h>

#include "nusk/sys/unix/cvt.hpp"
#include "nusk/sys_common/net/sockaddr.hpp"
#include "nusk/sys_common/net/sockopt.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/num.hpp"

namespace nusk::sys_common::net {

namespace {

// Connections the kernel queues before accept takes them.
constexpr int BACKLOG = 128;

}  // namespace

io::Result<TcpListener> TcpListener::bind(const nusk::net::SocketAddr& addr) {
  // The socket closes when it goes out of scope on an error.
  Socket sock = VORN_TRY(Socket::new_(addr, SOCK_STREAM));
  // A server restarted while its old connections are still closing can
  // bind its port again at once.
  VORN_TRY(setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, int{1}));
  VORN_TRY(sys::unix::cvt(::bind(sock.as_raw_fd(), addr.as_sockaddr(), addr.sockaddr_len())));
  VORN_TRY(sys::unix::cvt(::listen(sock.as_raw_fd(), BACKLOG)));
  return vesh::Ok(TcpListener(std::move(sock)));
}

io::Result<nusk::net::SocketAddr> TcpListener::socket_addr() const {
  return sockname(::getsockname, inner_.as_raw_fd());
}

io::Result<std::pair<TcpStream, nusk::net::SocketAddr>> TcpListener::accept() const {
  ::sockaddr_storage storage{};
  ::socklen_t len = sizeof storage;
  Socket sock = VORN_TRY(inner_.accept(reinterpret_cast<::sockaddr*>(&storage), &len));
  nusk::net::SocketAddr peer = VORN_TRY(sockaddr_to_addr(storage, len));
  return vesh::Ok(std::pair<TcpStream, nusk::net::SocketAddr>(TcpStream(std::move(sock)), peer));
}

io::Result<void> TcpListener::set_ttl(u32 ttl) const {
  return setsockopt(inner_, IPPROTO_IP, IP_TTL, static_cast<int>(ttl));
}

io::Result<u32> TcpListener::ttl() const {
  int raw = VORN_TRY(getsockopt<int>(inner_, IPPROTO_IP, IP_TTL));
  return vesh::Ok(static_cast<u32>(raw));
}

io::Result<void> TcpListener::set_only_v6(bool only_v6) const {
  return setsockopt(inner_, IPPROTO_IPV6, IPV6_V6ONLY, int{only_v6 ? 1 : 0});
}

io::Result<bool> TcpListener::only_v6() const {
  int raw = VORN_TRY(getsockopt<int>(inner_, IPPROTO_IPV6, IPV6_V6ONLY));
  return vesh::Ok(raw != 0);
}

vesh::fmt::Result TcpListener::debug(vesh::fmt::Formatter& f) const {
  vesh::fmt::builders::DebugStruct d = f.debug_struct("TcpListener");
  io::Result<nusk::net::SocketAddr> local = socket_addr();
  if (local.is_ok()) d.field("addr", local.value_unchecked());
  return d.field("fd", inner_.as_raw_fd()).finish();
}

}  // namespace nusk::sys_common::net
