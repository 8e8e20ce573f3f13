// `UdpSocket`: a UDP socket, closed when it is dropped.
//
//   using nusk::net::UdpSocket;
//   UdpSocket s = VORN_TRY(UdpSocket::bind("127.0.0.1:0"));
//   VORN_TRY(s.send_to("hello", "127.0.0.1:9000"));        // one datagram
//   vesh::u8 buf[1500];
//   auto [n, from] = VORN_TRY(s.recv_from(buf));          // one datagram, cut to the buffer
//   VORN_TRY(s.connect(from));                            // then send and recv on that peer
//   VORN_TRY(s.send("again"));
//   VORN_TRY(s.join_multicast_v4(group, nusk::net::Ipv4Addr::UNSPECIFIED));
//   // Debug "UdpSocket { addr: 127.0.0.1:9000, fd: 3 }"
//
// Each receive takes exactly one datagram; bytes beyond the buffer are
// lost. bind and connect try each address in order and report the last
// error when none works; send_to sends to the first address only. Sends
// never raise SIGPIPE. The operations are const and may be used from
// several threads at once. A zero duration is refused by the timeout
// setters with InvalidInput "cannot set a 0 duration timeout".
#pragma once

#include <utility>

#include "nusk/io/error.hpp"
#include "nusk/net/ipv4_addr.hpp"
#include "nusk/net/ipv6_addr.hpp"
#include "nusk/net/socket_addr.hpp"
#include "nusk/net/to_socket_addrs.hpp"
#include "nusk/sys_common/net/udp_socket.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"
#include "vesh/slice/byte_slice.hpp"
#include "vesh/time/duration.hpp"

namespace nusk::net {

using vesh::u32;
using vesh::usize;
using vesh::time::Duration;

class UdpSocket {
 public:
  explicit UdpSocket(sys_common::net::UdpSocket inner) : inner_(std::move(inner)) {}

  // Bound to the first of the addresses `addr` names that binds.
  template <ToSocketAddrs A>
  static io::Result<UdpSocket> bind(const A& addr) {
    return detail::each_addr(addr, [](const SocketAddr& a) -> io::Result<UdpSocket> {
      return sys_common::net::UdpSocket::bind(a).map(
          [](sys_common::net::UdpSocket s) { return UdpSocket(std::move(s)); });
    });
  }
  template <detail::Host H, detail::PortNumber P>
  static io::Result<UdpSocket> bind(const H& host, P port) {
    return bind(std::pair<const H&, P>(host, port));
  }

  // One datagram and its sender; peek_from leaves it to be received again.
  io::Result<std::pair<usize, SocketAddr>> recv_from(vesh::Slice<u8> buf) const { return inner_.recv_from(buf); }
  io::Result<std::pair<usize, SocketAddr>> peek_from(vesh::Slice<u8> buf) const { return inner_.peek_from(buf); }
  // One datagram to the first address `addr` names.
  template <ToSocketAddrs A>
  io::Result<usize> send_to(vesh::ByteSlice buf, const A& addr) const {
    auto addrs = VORN_TRY(to_socket_addrs(addr));
    vesh::Option<SocketAddr> first = addrs.next();
    if (first.is_none()) return vesh::Err(detail::no_addresses());
    return inner_.send_to(buf, *first);
  }

  io::Result<SocketAddr> peer_addr() const { return inner_.peer_addr(); }
  io::Result<SocketAddr> local_addr() const { return inner_.socket_addr(); }
  io::Result<UdpSocket> try_clone() const {
    return inner_.duplicate().map([](sys_common::net::UdpSocket s) { return UdpSocket(std::move(s)); });
  }

  // None blocks without limit; after a timeout a receive or send fails
  // with WouldBlock.
  io::Result<void> set_read_timeout(vesh::Option<Duration> timeout) const { return inner_.set_read_timeout(timeout); }
  io::Result<void> set_write_timeout(vesh::Option<Duration> timeout) const {
    return inner_.set_write_timeout(timeout);
  }
  io::Result<vesh::Option<Duration>> read_timeout() const { return inner_.read_timeout(); }
  io::Result<vesh::Option<Duration>> write_timeout() const { return inner_.write_timeout(); }

  io::Result<void> set_broadcast(bool broadcast) const { return inner_.set_broadcast(broadcast); }
  io::Result<bool> broadcast() const { return inner_.broadcast(); }
  io::Result<void> set_multicast_loop_v4(bool on) const { return inner_.set_multicast_loop_v4(on); }
  io::Result<bool> multicast_loop_v4() const { return inner_.multicast_loop_v4(); }
  io::Result<void> set_multicast_ttl_v4(u32 ttl) const { return inner_.set_multicast_ttl_v4(ttl); }
  io::Result<u32> multicast_ttl_v4() const { return inner_.multicast_ttl_v4(); }
  io::Result<void> set_multicast_loop_v6(bool on) const { return inner_.set_multicast_loop_v6(on); }
  io::Result<bool> multicast_loop_v6() const { return inner_.multicast_loop_v6(); }
  // On the interface with the address `interface` (UNSPECIFIED: the
  // kernel's choice).
  io::Result<void> join_multicast_v4(const Ipv4Addr& multiaddr, const Ipv4Addr& interface) const {
    return inner_.join_multicast_v4(multiaddr, interface);
  }
  io::Result<void> leave_multicast_v4(const Ipv4Addr& multiaddr, const Ipv4Addr& interface) const {
    return inner_.leave_multicast_v4(multiaddr, interface);
  }
  // On the interface of index `interface` (0: the kernel's choice).
  io::Result<void> join_multicast_v6(const Ipv6Addr& multiaddr, u32 interface) const {
    return inner_.join_multicast_v6(multiaddr, interface);
  }
  io::Result<void> leave_multicast_v6(const Ipv6Addr& multiaddr, u32 interface) const {
    return inner_.leave_multicast_v6(multiaddr, interface);
  }
  io::Result<void> set_ttl(u32 ttl) const { return inner_.set_ttl(ttl); }
  io::Result<u32> ttl() const { return inner_.ttl(); }
  io::Result<vesh::Option<io::Error>> take_error() const { return inner_.take_error(); }
  io::Result<void> set_nonblocking(bool nonblocking) const { return inner_.set_nonblocking(nonblocking); }

  // The one peer of send and recv: the first of the addresses `addr`
  // names that connects.
  template <ToSocketAddrs A>
  io::Result<void> connect(const A& addr) const {
    return detail::each_addr(addr, [this](const SocketAddr& a) { return inner_.connect(a); });
  }
  io::Result<usize> send(vesh::ByteSlice buf) const { return inner_.send(buf); }
  io::Result<usize> recv(vesh::Slice<u8> buf) const { return inner_.recv(buf); }
  io::Result<usize> peek(vesh::Slice<u8> buf) const { return inner_.peek(buf); }

  int as_raw_fd() const { return inner_.socket().as_raw_fd(); }
  int into_raw_fd() && { return std::move(inner_).into_socket().into_inner().into_raw(); }
  // Takes ownership of `fd`, which must be a datagram socket.
  static UdpSocket from_raw_fd(int fd) {
    return UdpSocket(sys_common::net::UdpSocket(sys::unix::net::Socket(sys::unix::fd::FileDesc(fd))));
  }
  const sys_common::net::UdpSocket& as_inner() const& { return inner_; }
  const sys_common::net::UdpSocket& as_inner() && = delete;
  sys_common::net::UdpSocket into_inner() && { return std::move(inner_); }

  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return inner_.debug(f); }

 private:
  sys_common::net::UdpSocket inner_;
};

}  // namespace nusk::net
