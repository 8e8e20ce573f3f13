// The shared UDP socket beneath nusk::net::UdpSocket, for one socket
// address at a time.
//
//   using nusk::sys_common::net::UdpSocket;
//   UdpSocket s = VORN_TRY(UdpSocket::bind(addr));
//   VORN_TRY(s.send_to(bytes, peer));                 // sendto with MSG_NOSIGNAL
//   auto [n, from] = VORN_TRY(s.recv_from(buf));      // one datagram, its sender
//   // Debug "UdpSocket { addr: 127.0.0.1:9000, fd: 3 }"
#pragma once

#include <sys/socket.h>

#include <utility>

#include "nusk/io/error.hpp"
#include "nusk/net/ipv4_addr.hpp"
#include "nusk/net/ipv6_addr.hpp"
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

class UdpSocket {
 public:
  explicit UdpSocket(Socket inner) : inner_(std::move(inner)) {}

  // A new datagram socket bound to `addr`; closed again on failure.
  VORN_EXPORT static io::Result<UdpSocket> bind(const nusk::net::SocketAddr& addr);

  VORN_EXPORT io::Result<nusk::net::SocketAddr> socket_addr() const;
  VORN_EXPORT io::Result<nusk::net::SocketAddr> peer_addr() const;
  io::Result<std::pair<usize, nusk::net::SocketAddr>> recv_from(vesh::Slice<u8> buf) const {
    return inner_.recv_from(buf);
  }
  io::Result<std::pair<usize, nusk::net::SocketAddr>> peek_from(vesh::Slice<u8> buf) const {
    return inner_.peek_from(buf);
  }
  io::Result<usize> send_to(vesh::Slice<const u8> buf, const nusk::net::SocketAddr& dst) const {
    return inner_.send_to(buf, dst.as_sockaddr(), dst.sockaddr_len());
  }
  io::Result<UdpSocket> duplicate() const {
    return inner_.duplicate().map([](Socket s) { return UdpSocket(std::move(s)); });
  }

  io::Result<void> set_read_timeout(vesh::Option<Duration> t) const { return inner_.set_timeout(t, SO_RCVTIMEO); }
  io::Result<void> set_write_timeout(vesh::Option<Duration> t) const { return inner_.set_timeout(t, SO_SNDTIMEO); }
  io::Result<vesh::Option<Duration>> read_timeout() const { return inner_.timeout(SO_RCVTIMEO); }
  io::Result<vesh::Option<Duration>> write_timeout() const { return inner_.timeout(SO_SNDTIMEO); }

  // SO_BROADCAST; IP_MULTICAST_LOOP, IP_MULTICAST_TTL; IPV6_MULTICAST_LOOP.
  VORN_EXPORT io::Result<void> set_broadcast(bool broadcast) const;
  VORN_EXPORT io::Result<bool> broadcast() const;
  VORN_EXPORT io::Result<void> set_multicast_loop_v4(bool on) const;
  VORN_EXPORT io::Result<bool> multicast_loop_v4() const;
  VORN_EXPORT io::Result<void> set_multicast_ttl_v4(u32 ttl) const;
  VORN_EXPORT io::Result<u32> multicast_ttl_v4() const;
  VORN_EXPORT io::Result<void> set_multicast_loop_v6(bool on) const;
  VORN_EXPORT io::Result<bool> multicast_loop_v6() const;
  // Membership of `multiaddr` on the interface with the address
  // `interface` (IPv4) or the index `interface` (IPv6, 0 for any).
  VORN_EXPORT io::Result<void> join_multicast_v4(const nusk::net::Ipv4Addr& multiaddr,
                                                 const nusk::net::Ipv4Addr& interface) const;
  VORN_EXPORT io::Result<void> leave_multicast_v4(const nusk::net::Ipv4Addr& multiaddr,
                                                  const nusk::net::Ipv4Addr& interface) const;
  VORN_EXPORT io::Result<void> join_multicast_v6(const nusk::net::Ipv6Addr& multiaddr, u32 interface) const;
  VORN_EXPORT io::Result<void> leave_multicast_v6(const nusk::net::Ipv6Addr& multiaddr, u32 interface) const;
  VORN_EXPORT io::Result<void> set_ttl(u32 ttl) const;
  VORN_EXPORT io::Result<u32> ttl() const;
  io::Result<vesh::Option<io::Error>> take_error() const { return inner_.take_error(); }
  io::Result<void> set_nonblocking(bool nonblocking) const { return inner_.set_nonblocking(nonblocking); }

  // On the address `connect` gave.
  io::Result<usize> recv(vesh::Slice<u8> buf) const { return inner_.read(buf); }
  io::Result<usize> peek(vesh::Slice<u8> buf) const { return inner_.peek(buf); }
  io::Result<usize> send(vesh::Slice<const u8> buf) const { return inner_.write(buf); }
  // The only address datagrams go to and come from; connect is retried
  // after EINTR.
  VORN_EXPORT io::Result<void> connect(const nusk::net::SocketAddr& addr) const;

  const Socket& socket() const& { return inner_; }
  const Socket& socket() && = delete;
  Socket into_socket() && { return std::move(inner_); }

  // "UdpSocket" with "addr" when it can be read, and "fd".
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

 private:
  Socket inner_;
};

}  // namespace nusk::sys_common::net
