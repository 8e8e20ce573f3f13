// `SocketAddrV4`: an IPv4 address and a port, laid out as the C library's
// `sockaddr_in`, so it is handed to system calls as it is.
//
//   using nusk::net::SocketAddrV4;
//   SocketAddrV4 a(nusk::net::Ipv4Addr::LOCALHOST, 8080);
//   a.port();                                   // 8080 (stored in network order)
//   a.set_ip(nusk::net::Ipv4Addr(10, 0, 0, 1));
//   SocketAddrV4::from_str("10.0.0.1:80");      // Ok; the port has at most 5 digits, below 65536
//   format("{}"_f, a);                          // "10.0.0.1:8080"
//
// Equal when address and port are; ordered by address, then port.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <compare>
#include <cstddef>
#include <cstring>

#include "nusk/net/addr_parse_error.hpp"
#include "nusk/net/ipv4_addr.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/error.hpp"
#include "vesh/primitives.hpp"
#include "vesh/result.hpp"
#include "vesh/str_/core.hpp"

namespace nusk::net {

class SocketAddrV4 {
 public:
  // 0.0.0.0:0, as the unset value of a variable.
  constexpr SocketAddrV4() : SocketAddrV4(Ipv4Addr(), 0) {}
  constexpr SocketAddrV4(const Ipv4Addr& ip, u16 port) : family_(AF_INET), port_(to_network(port)), ip_(ip), zero_{} {}
  // A copy of the C structure.
  explicit SocketAddrV4(const ::sockaddr_in& addr) { std::memcpy(static_cast<void*>(this), &addr, sizeof addr); }

  constexpr const Ipv4Addr& ip() const& { return ip_; }
  constexpr Ipv4Addr ip() const&& { return ip_; }
  constexpr void set_ip(const Ipv4Addr& ip) { ip_ = ip; }
  constexpr u16 port() const { return to_network(port_); }
  constexpr void set_port(u16 port) { port_ = to_network(port); }

  // The structure the C library reads, and its length (16 bytes).
  const ::sockaddr* as_sockaddr() const& { return reinterpret_cast<const ::sockaddr*>(this); }
  const ::sockaddr* as_sockaddr() const&& = delete;
  static constexpr ::socklen_t sockaddr_len() { return sizeof(::sockaddr_in); }

  VORN_EXPORT static vesh::Result<SocketAddrV4, AddrParseError> from_str(vesh::str s);
  // "a.b.c.d:port"
  VORN_EXPORT vesh::fmt::Result display(vesh::fmt::Formatter& f) const;
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return display(f); }

  friend constexpr bool operator==(const SocketAddrV4& a, const SocketAddrV4& b) {
    return a.ip_ == b.ip_ && a.port_ == b.port_;
  }
  friend constexpr std::strong_ordering operator<=>(const SocketAddrV4& a, const SocketAddrV4& b) {
    if (auto c = a.ip_ <=> b.ip_; c != 0) return c;
    return a.port() <=> b.port();
  }

 private:
  // Network order and back are the same swap.
  static constexpr u16 to_network(u16 v) { return static_cast<u16>((v >> 8) | (v << 8)); }

  // The fields of sockaddr_in, in its order.
  ::sa_family_t family_;
  u16 port_;
  Ipv4Addr ip_;
  u8 zero_[8];

  friend struct SocketAddrV4Layout;
};

// Checked once here so that every user of the header relies on the same
// layout as the kernel.
struct SocketAddrV4Layout {
  static_assert(sizeof(SocketAddrV4) == sizeof(::sockaddr_in) && alignof(SocketAddrV4) == alignof(::sockaddr_in));
  static_assert(offsetof(SocketAddrV4, family_) == offsetof(::sockaddr_in, sin_family));
  static_assert(offsetof(SocketAddrV4, port_) == offsetof(::sockaddr_in, sin_port));
  static_assert(offsetof(SocketAddrV4, ip_) == offsetof(::sockaddr_in, sin_addr));
  static_assert(offsetof(SocketAddrV4, zero_) == offsetof(::sockaddr_in, sin_zero));
};

}  // namespace nusk::net

template <>
struct std::hash<nusk::net::SocketAddrV4> {
  std::size_t operator()(const nusk::net::SocketAddrV4& a) const noexcept {
    return std::hash<vesh::u64>{}((vesh::u64{static_cast<vesh::u32>(a.ip())} << 16) | a.port());
  }
};
