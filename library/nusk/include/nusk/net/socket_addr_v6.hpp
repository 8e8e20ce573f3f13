// `SocketAddrV6`: an IPv6 address, a port, the flow information and the
// scope id, laid out as the C library's `sockaddr_in6`, so it is handed to
// system calls as it is.
//
//   using nusk::net::SocketAddrV6;
//   SocketAddrV6 a(nusk::net::Ipv6Addr::LOCALHOST, 8080, 0, 0);   // ip, port, flowinfo, scope_id
//   a.port();                                   // 8080 (stored in network order)
//   a.set_scope_id(2);                          // flowinfo and scope_id are stored as given
//   SocketAddrV6::from_str("[::1]:80");         // Ok, flowinfo and scope_id 0; "[::1%1]:80" fails
//   format("{}"_f, a);                          // "[::1]:8080": flowinfo and scope_id are not shown
//
// Equal when port, address, flowinfo and scope id all are; ordered by
// address, then port alone, so addresses that differ only in flowinfo or
// scope id are equivalent but not equal (a weak ordering).
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <compare>
#include <cstddef>
#include <cstring>

#include "nusk/net/addr_parse_error.hpp"
#include "nusk/net/ipv6_addr.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/error.hpp"
#include "vesh/primitives.hpp"
#include "vesh/result.hpp"
#include "vesh/str_/core.hpp"

namespace nusk::net {

class SocketAddrV6 {
 public:
  // [::]:0, as the unset value of a variable.
  constexpr SocketAddrV6() : SocketAddrV6(Ipv6Addr(), 0, 0, 0) {}
  constexpr SocketAddrV6(const Ipv6Addr& ip, u16 port, u32 flowinfo, u32 scope_id)
      : family_(AF_INET6), port_(to_network(port)), flowinfo_(flowinfo), ip_(ip), scope_id_(scope_id) {}
  // A copy of the C structure.
  explicit SocketAddrV6(const ::sockaddr_in6& addr) { std::memcpy(static_cast<void*>(this), &addr, sizeof addr); }

  constexpr const Ipv6Addr& ip() const& { return ip_; }
  constexpr Ipv6Addr ip() const&& { return ip_; }
  constexpr void set_ip(const Ipv6Addr& ip) { ip_ = ip; }
  constexpr u16 port() const { return to_network(port_); }
  constexpr void set_port(u16 port) { port_ = to_network(port); }
  constexpr u32 flowinfo() const { return flowinfo_; }
  constexpr void set_flowinfo(u32 flowinfo) { flowinfo_ = flowinfo; }
  constexpr u32 scope_id() const { return scope_id_; }
  constexpr void set_scope_id(u32 scope_id) { scope_id_ = scope_id; }

  // The structure the C library reads, and its length (28 bytes).
  const ::sockaddr* as_sockaddr() const& { return reinterpret_cast<const ::sockaddr*>(this); }
  const ::sockaddr* as_sockaddr() const&& = delete;
  static constexpr ::socklen_t sockaddr_len() { return sizeof(::sockaddr_in6); }

  VORN_EXPORT static vesh::Result<SocketAddrV6, AddrParseError> from_str(vesh::str s);
  // "[address]:port"
  VORN_EXPORT vesh::fmt::Result display(vesh::fmt::Formatter& f) const;
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return display(f); }

  friend constexpr bool operator==(const SocketAddrV6& a, const SocketAddrV6& b) {
    return a.port_ == b.port_ && a.ip_ == b.ip_ && a.flowinfo_ == b.flowinfo_ && a.scope_id_ == b.scope_id_;
  }
  friend constexpr std::weak_ordering operator<=>(const SocketAddrV6& a, const SocketAddrV6& b) {
    if (auto c = a.ip_ <=> b.ip_; c != 0) return c;
    return a.port() <=> b.port();
  }

 private:
  // Network order and back are the same swap.
  static constexpr u16 to_network(u16 v) { return static_cast<u16>((v >> 8) | (v << 8)); }

  // The fields of sockaddr_in6, in its order.
  ::sa_family_t family_;
  u16 port_;
  u32 flowinfo_;
  Ipv6Addr ip_;
  u32 scope_id_;

  friend struct SocketAddrV6Layout;
};

// Checked once here so that every user of the header relies on the same
// layout as the kernel.
struct SocketAddrV6Layout {
  static_assert(sizeof(SocketAddrV6) == sizeof(::sockaddr_in6) &&
                alignof(SocketAddrV6) == alignof(::sockaddr_in6));
  static_assert(offsetof(SocketAddrV6, family_) == offsetof(::sockaddr_in6, sin6_family));
  static_assert(offsetof(SocketAddrV6, port_) == offsetof(::sockaddr_in6, sin6_port));
  static_assert(offsetof(SocketAddrV6, flowinfo_) == offsetof(::sockaddr_in6, sin6_flowinfo));
  static_assert(offsetof(SocketAddrV6, ip_) == offsetof(::sockaddr_in6, sin6_addr));
  static_assert(offsetof(SocketAddrV6, scope_id_) == offsetof(::sockaddr_in6, sin6_scope_id));
};

}  // namespace nusk::net

template <>
struct std::hash<nusk::net::SocketAddrV6> {
  // Address and port only: addresses that are equal agree on them.
  std::size_t operator()(const nusk::net::SocketAddrV6& a) const noexcept {
    return std::hash<nusk::net::Ipv6Addr>{}(a.ip()) ^ (std::size_t{a.port()} * 0x9e3779b97f4a7c15u);
  }
};
