// `SocketAddr`: an IPv4 or an IPv6 socket address, as the socket calls take
// and give them.
//
//   using nusk::net::SocketAddr;
//   SocketAddr a(nusk::net::Ipv4Addr::LOCALHOST, 8080);   // the variant follows the address
//   a.is_ipv4();                                         // true
//   a.set_ip(nusk::net::Ipv6Addr::LOCALHOST);            // now V6 [::1]:8080, same port
//   SocketAddr::from_str("[::1]:80");                    // V4 text is tried first, then V6
//   if (auto v6 = a.v6()) v6->scope_id();                // the address of its variant
//   ::connect(fd, a.as_sockaddr(), a.sockaddr_len());    // 16 bytes for V4, 28 for V6
//   format("{}"_f, a);                                   // "[::1]:8080"
//
// Every V4 address orders before every V6 one; within a variant the
// variant's own order holds (weak, as SocketAddrV6's is).
#pragma once

#include <sys/socket.h>

#include <compare>
#include <cstddef>

#include "nusk/net/addr_parse_error.hpp"
#include "nusk/net/ip_addr.hpp"
#include "nusk/net/socket_addr_v4.hpp"
#include "nusk/net/socket_addr_v6.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/error.hpp"
#include "vesh/option.hpp"
#include "vesh/result.hpp"
#include "vesh/str_/core.hpp"

namespace nusk::net {

class SocketAddr {
 public:
  // 0.0.0.0:0, as the unset value of a variable.
  constexpr SocketAddr() : SocketAddr(SocketAddrV4()) {}
  // The bytes past the V4 structure are set too, so a copy of the whole
  // value reads nothing unset.
  constexpr SocketAddr(const SocketAddrV4& v4) : is_v6_(false), v6_() { v4_ = v4; }
  constexpr SocketAddr(const SocketAddrV6& v6) : is_v6_(true), v6_(v6) {}
  // V4 or V6 as `ip` is; a V6 address gets flowinfo and scope id 0.
  constexpr SocketAddr(const IpAddr& ip, u16 port) : SocketAddr(make(ip, port)) {}

  constexpr bool is_ipv4() const { return !is_v6_; }
  constexpr bool is_ipv6() const { return is_v6_; }
  // The address of each variant; none for the other.
  constexpr vesh::Option<SocketAddrV4> v4() const {
    if (is_v6_) return vesh::None;
    return v4_;
  }
  constexpr vesh::Option<SocketAddrV6> v6() const {
    if (!is_v6_) return vesh::None;
    return v6_;
  }

  constexpr IpAddr ip() const { return is_v6_ ? IpAddr(v6_.ip()) : IpAddr(v4_.ip()); }
  // An address of the other family turns this into the other variant,
  // keeping the port.
  constexpr void set_ip(const IpAddr& ip) {
    if (ip.is_ipv6() == is_v6_) {
      if (is_v6_)
        v6_.set_ip(*ip.v6());
      else
        v4_.set_ip(*ip.v4());
      return;
    }
    *this = SocketAddr(ip, port());
  }
  constexpr u16 port() const { return is_v6_ ? v6_.port() : v4_.port(); }
  constexpr void set_port(u16 port) {
    if (is_v6_)
      v6_.set_port(port);
    else
      v4_.set_port(port);
  }

  // The C structure of the variant and its length.
  const ::sockaddr* as_sockaddr() const& { return is_v6_ ? v6_.as_sockaddr() : v4_.as_sockaddr(); }
  const ::sockaddr* as_sockaddr() const&& = delete;
  constexpr ::socklen_t sockaddr_len() const {
    return is_v6_ ? SocketAddrV6::sockaddr_len() : SocketAddrV4::sockaddr_len();
  }

  // SocketAddrV4 text first, then SocketAddrV6 text.
  VORN_EXPORT static vesh::Result<SocketAddr, AddrParseError> from_str(vesh::str s);
  vesh::fmt::Result display(vesh::fmt::Formatter& f) const { return is_v6_ ? v6_.display(f) : v4_.display(f); }
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return display(f); }

  friend constexpr bool operator==(const SocketAddr& a, const SocketAddr& b) {
    if (a.is_v6_ != b.is_v6_) return false;
    return a.is_v6_ ? a.v6_ == b.v6_ : a.v4_ == b.v4_;
  }
  friend constexpr std::weak_ordering operator<=>(const SocketAddr& a, const SocketAddr& b) {
    if (a.is_v6_ != b.is_v6_) return a.is_v6_ ? std::weak_ordering::greater : std::weak_ordering::less;
    if (a.is_v6_) return a.v6_ <=> b.v6_;
    return a.v4_ <=> b.v4_;
  }

 private:
  static constexpr SocketAddr make(const IpAddr& ip, u16 port) {
    if (auto v4 = ip.v4()) return SocketAddrV4(*v4, port);
    return SocketAddrV6(*ip.v6(), port, 0, 0);
  }

  bool is_v6_;
  union {
    SocketAddrV4 v4_;
    SocketAddrV6 v6_;
  };
};

}  // namespace nusk::net

template <>
struct std::hash<nusk::net::SocketAddr> {
  std::size_t operator()(const nusk::net::SocketAddr& a) const noexcept {
    if (auto v4 = a.v4()) return std::hash<nusk::net::SocketAddrV4>{}(*v4);
    return std::hash<nusk::net::SocketAddrV6>{}(*a.v6()) ^ 0x9e3779b97f4a7c15u;
  }
};
