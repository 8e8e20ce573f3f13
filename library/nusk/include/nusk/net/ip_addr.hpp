// `IpAddr`: an IPv4 or an IPv6 address.
//
//   using nusk::net::IpAddr;
//   IpAddr a = nusk::net::Ipv4Addr(10, 0, 0, 1);          // also from 4- and 16-byte arrays
//   IpAddr b = nusk::net::Ipv6Addr::LOCALHOST;             // and from 8-segment arrays
//   a.is_ipv4();                                           // true
//   if (auto v6 = b.v6()) v6->segments();                  // the address of its variant
//   a < b;                                                 // true: every V4 before every V6
//   a == nusk::net::Ipv4Addr(10, 0, 0, 1);                 // comparing with a bare address
//   IpAddr::from_str("::1");                               // IPv4 text is tried first
//   format("{}"_f, b);                                     // "::1", as the variant writes it
#pragma once

#include <array>
#include <compare>
#include <cstddef>

#include "nusk/net/addr_parse_error.hpp"
#include "nusk/net/ipv4_addr.hpp"
#include "nusk/net/ipv6_addr.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/error.hpp"
#include "vesh/option.hpp"
#include "vesh/result.hpp"
#include "vesh/str_/core.hpp"

namespace nusk::net {

class IpAddr {
 public:
  // 0.0.0.0, as the unset value of a variable.
  constexpr IpAddr() : IpAddr(Ipv4Addr()) {}
  // The bytes past the IPv4 address are set too, so a copy of the whole
  // value reads nothing unset.
  constexpr IpAddr(const Ipv4Addr& v4) : is_v6_(false), v6_() { v4_ = v4; }
  constexpr IpAddr(const Ipv6Addr& v6) : is_v6_(true), v6_(v6) {}
  constexpr IpAddr(const std::array<u8, 4>& octets) : IpAddr(Ipv4Addr(octets)) {}
  constexpr IpAddr(const std::array<u8, 16>& octets) : IpAddr(Ipv6Addr(octets)) {}
  constexpr IpAddr(const std::array<u16, 8>& segments) : IpAddr(Ipv6Addr(segments)) {}

  constexpr bool is_ipv4() const { return !is_v6_; }
  constexpr bool is_ipv6() const { return is_v6_; }
  // The address of each variant; none for the other.
  constexpr vesh::Option<Ipv4Addr> v4() const {
    if (is_v6_) return vesh::None;
    return v4_;
  }
  constexpr vesh::Option<Ipv6Addr> v6() const {
    if (!is_v6_) return vesh::None;
    return v6_;
  }

  // Each as the variant answers it.
  constexpr bool is_unspecified() const { return is_v6_ ? v6_.is_unspecified() : v4_.is_unspecified(); }
  constexpr bool is_loopback() const { return is_v6_ ? v6_.is_loopback() : v4_.is_loopback(); }
  constexpr bool is_global() const { return is_v6_ ? v6_.is_global() : v4_.is_global(); }
  constexpr bool is_multicast() const { return is_v6_ ? v6_.is_multicast() : v4_.is_multicast(); }
  constexpr bool is_documentation() const { return is_v6_ ? v6_.is_documentation() : v4_.is_documentation(); }

  // IPv4 text first, then IPv6 text.
  VORN_EXPORT static vesh::Result<IpAddr, AddrParseError> from_str(vesh::str s);
  vesh::fmt::Result display(vesh::fmt::Formatter& f) const { return is_v6_ ? v6_.display(f) : v4_.display(f); }
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return display(f); }

  // Bare addresses convert, so they compare with an IpAddr from either side.
  friend constexpr bool operator==(const IpAddr& a, const IpAddr& b) {
    if (a.is_v6_ != b.is_v6_) return false;
    return a.is_v6_ ? a.v6_ == b.v6_ : a.v4_ == b.v4_;
  }
  friend constexpr std::strong_ordering operator<=>(const IpAddr& a, const IpAddr& b) {
    if (a.is_v6_ != b.is_v6_) return a.is_v6_ ? std::strong_ordering::greater : std::strong_ordering::less;
    return a.is_v6_ ? a.v6_ <=> b.v6_ : a.v4_ <=> b.v4_;
  }

 private:
  bool is_v6_;
  union {
    Ipv4Addr v4_;
    Ipv6Addr v6_;
  };
};

}  // namespace nusk::net

template <>
struct std::hash<nusk::net::IpAddr> {
  std::size_t operator()(const nusk::net::IpAddr& a) const noexcept {
    if (auto v4 = a.v4()) return std::hash<nusk::net::Ipv4Addr>{}(*v4);
    // Spread the variant apart, so an IPv6 address rarely meets the hash
    // of an IPv4 one.
    return std::hash<nusk::net::Ipv6Addr>{}(*a.v6()) ^ 0x9e3779b97f4a7c15u;
  }
};
