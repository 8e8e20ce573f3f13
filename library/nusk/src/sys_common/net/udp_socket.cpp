// Binding, connecting, the options and the Debug form of a UDP socket.

#include "nusk/sys_common/net/udp_socket.hpp"

#include <netinet/in.h>
#include <sys/socket.h>

#include "nusk/sys/unix/cvt.hpp"
#include "nusk/sys_common/net/sockaddr.hpp"
#include "nusk/sys_common/net/sockopt.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/num.hpp"

namespace nusk::sys_common::net {

namespace {

// Wraps a datagram socket: bind creates and binds it, and the other methods act on the descriptor
// in inner_. Flags and numbers pass through small helpers that exchange them with the kernel as C
// ints, and the multicast membership calls first build a request structure. The settings live in
// the kernel, not in the object, which is why even the setters are const.
io::Result<void> set_flag(const Socket& s, int level, int name, bool on) {
  return setsockopt(s, level, name, int{on ? 1 : 0});
}

// Any value but 0 is on.
io::Result<bool> flag(const Socket& s, int level, int name) {
  int raw = VORN_TRY(getsockopt<int>(s, level, name));
  return vesh::Ok(raw != 0);
}

// The int is reinterpreted, not range-checked: a raw -1 would come back as 4294967295.
io::Result<u32> number(const Socket& s, int level, int name) {
  int raw = VORN_TRY(getsockopt<int>(s, level, name));
  return vesh::Ok(static_cast<u32>(raw));
}

::ip_mreq v4_request(const nusk::net::Ipv4Addr& multiaddr, const nusk::net::Ipv4Addr& interface) {
  ::ip_mreq mreq;
  mreq.imr_multiaddr = multiaddr.to_c();
  mreq.imr_interface = interface.to_c();
  return mreq;
}

::ipv6_mreq v6_request(const nusk::net::Ipv6Addr& multiaddr, u32 interface) {
  ::ipv6_mreq mreq;
  mreq.ipv6mr_multiaddr = multiaddr.to_c();
  // IPv6 names the interface by its index instead, and 0 leaves the choice to the system.
  mreq.ipv6mr_interface = interface;
  return mreq;
}

// The kernel reads these structures by their memory layout: two 4-byte addresses make 8 bytes, and
// a 16-byte address with a 4-byte index makes 20.
static_assert(sizeof(::ip_mreq) == 8 && sizeof(::ipv6_mreq) == 20);

}  // namespace

io::Result<UdpSocket> UdpSocket::bind(const nusk::net::SocketAddr& addr) {
  // The socket closes when it goes out of scope on an error.
  Socket sock = VORN_TRY(Socket::new_(addr, SOCK_DGRAM));
  // With port 0 the system picks a free port, which socket_addr() then reports.
  VORN_TRY(sys::unix::cvt(::bind(sock.as_raw_fd(), addr.as_sockaddr(), addr.sockaddr_len())));
  return vesh::Ok(UdpSocket(std::move(sock)));
}

io::Result<nusk::net::SocketAddr> UdpSocket::socket_addr() const {
  return sockname(::getsockname, inner_.as_raw_fd());
}

// Gives an error until connect() has set a peer, since a bound UDP socket has none.
io::Result<nusk::net::SocketAddr> UdpSocket::peer_addr() const { return sockname(::getpeername, inner_.as_raw_fd()); }

// The kernel refuses sends to a broadcast address unless this flag is on.
io::Result<void> UdpSocket::set_broadcast(bool on) const { return set_flag(inner_, SOL_SOCKET, SO_BROADCAST, on); }
io::Result<bool> UdpSocket::broadcast() const { return flag(inner_, SOL_SOCKET, SO_BROADCAST); }

io::Result<void> UdpSocket::set_multicast_loop_v4(bool on) const {
  return set_flag(inner_, IPPROTO_IP, IP_MULTICAST_LOOP, on);
}
io::Result<bool> UdpSocket::multicast_loop_v4() const { return flag(inner_, IPPROTO_IP, IP_MULTICAST_LOOP); }

// Applies to multicast datagrams only; set_ttl covers the unicast ones.
io::Result<void> UdpSocket::set_multicast_ttl_v4(u32 ttl) const {
  return setsockopt(inner_, IPPROTO_IP, IP_MULTICAST_TTL, static_cast<int>(ttl));
}
io::Result<u32> UdpSocket::multicast_ttl_v4() const { return number(inner_, IPPROTO_IP, IP_MULTICAST_TTL); }

io::Result<void> UdpSocket::set_multicast_loop_v6(bool on) const {
  return set_flag(inner_, IPPROTO_IPV6, IPV6_MULTICAST_LOOP, on);
}
io::Result<bool> UdpSocket::multicast_loop_v6() const { return flag(inner_, IPPROTO_IPV6, IPV6_MULTICAST_LOOP); }

io::Result<void> UdpSocket::join_multicast_v4(const nusk::net::Ipv4Addr& multiaddr,
                                              const nusk::net::Ipv4Addr& interface) const {
  return setsockopt(inner_, IPPROTO_IP, IP_ADD_MEMBERSHIP, v4_request(multiaddr, interface));
}
// The group and interface must match an earlier join, or the kernel reports an error.
io::Result<void> UdpSocket::leave_multicast_v4(const nusk::net::Ipv4Addr& multiaddr,
                                               const nusk::net::Ipv4Addr& interface) const {
  return setsockopt(inner_, IPPROTO_IP, IP_DROP_MEMBERSHIP, v4_request(multiaddr, interface));
}
io::Result<void> UdpSocket::join_multicast_v6(const nusk::net::Ipv6Addr& multiaddr, u32 interface) const {
  return setsockopt(inner_, IPPROTO_IPV6, IPV6_ADD_MEMBERSHIP, v6_request(multiaddr, interface));
}
io::Result<void> UdpSocket::leave_multicast_v6(const nusk::net::Ipv6Addr& multiaddr, u32 interface) const {
  return setsockopt(inner_, IPPROTO_IPV6, IPV6_DROP_MEMBERSHIP, v6_request(multiaddr, interface));
}

io::Result<void> UdpSocket::set_ttl(u32 ttl) const {
  return setsockopt(inner_, IPPROTO_IP, IP_TTL, static_cast<int>(ttl));
}
io::Result<u32> UdpSocket::ttl() const { return number(inner_, IPPROTO_IP, IP_TTL); }

// No handshake takes place: the kernel records the address as the default destination and from
// then on delivers only datagrams coming from it. A further call replaces the peer.
io::Result<void> UdpSocket::connect(const nusk::net::SocketAddr& addr) const {
  VORN_TRY(sys::unix::cvt_r([&] { return ::connect(inner_.as_raw_fd(), addr.as_sockaddr(), addr.sockaddr_len()); }));
  return vesh::Ok();
}

vesh::fmt::Result UdpSocket::debug(vesh::fmt::Formatter& f) const {
  vesh::fmt::builders::DebugStruct d = f.debug_struct("UdpSocket");
  io::Result<nusk::net::SocketAddr> local = socket_addr();
  // A failed address query only drops the addr field; fd is still printed.
  if (local.is_ok()) d.field("addr", local.value_unchecked());
  return d.field("fd", inner_.as_raw_fd()).finish();
}

}  // namespace nusk::sys_common::net
