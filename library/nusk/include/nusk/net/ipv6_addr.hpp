// `Ipv6Addr`: an IPv6 address, sixteen octets in network order, laid out as
// the C library's `in6_addr`.
//
//   using nusk::net::Ipv6Addr;
//   Ipv6Addr a(0x2001, 0xdb8, 0, 0, 0, 0, 0, 1);   // eight segments, each stored big-endian
//   a.segments();                                  // {0x2001, 0xdb8, 0, 0, 0, 0, 0, 1}
//   a.octets()[1];                                 // 0x01
//   a.is_documentation();                          // true
//   Ipv6Addr(0xff02, 0, 0, 0, 0, 0, 0, 1).multicast_scope();   // Some(LinkLocal)
//   Ipv6Addr::from_str("::ffff:10.0.0.1")->to_ipv4();          // Some(10.0.0.1)
//   format("{}"_f, a);                             // "2001:db8::1"
//
// The text form compresses the longest run of two or more zero segments
// (the first of equally long runs) into "::", and writes addresses whose
// first 80 bits are zero and whose sixth segment is 0 or ffff with their
// last 32 bits in dotted decimal ("::ffff:10.0.0.1", "::0.0.0.2"); "::" and
// "::1" are written as they are. Addresses order segment by segment and
// hash for std::unordered_map.
#pragma once

#include <netinet/in.h>

#include <array>
#include <compare>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "nusk/net/addr_parse_error.hpp"
#include "nusk/net/ipv4_addr.hpp"
#include "nusk/net/ipv6_multicast_scope.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/error.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/result.hpp"
#include "vesh/str_/core.hpp"

namespace nusk::net {

using vesh::u128;

class Ipv6Addr {
 public:
  static const Ipv6Addr LOCALHOST;    // ::1
  static const Ipv6Addr UNSPECIFIED;  // ::

  constexpr Ipv6Addr() : octets_{} {}
  constexpr Ipv6Addr(u16 a, u16 b, u16 c, u16 d, u16 e, u16 f, u16 g, u16 h)
      : Ipv6Addr(std::array<u16, 8>{a, b, c, d, e, f, g, h}) {}
  constexpr Ipv6Addr(const std::array<u16, 8>& segments) : octets_{} {
    for (std::size_t i = 0; i < 8; ++i) {
      octets_[2 * i] = static_cast<u8>(segments[i] >> 8);
      octets_[2 * i + 1] = static_cast<u8>(segments[i]);
    }
  }
  constexpr Ipv6Addr(const std::array<u8, 16>& octets) : octets_{} {
    for (std::size_t i = 0; i < 16; ++i) octets_[i] = octets[i];
  }
  // The first octet is the most significant byte of `bits`.
  constexpr explicit Ipv6Addr(u128 bits) : octets_{} {
    for (int i = 0; i < 16; ++i) octets_[i] = static_cast<u8>(bits >> (8 * (15 - i)));
  }
  // A copy of the C structure.
  explicit Ipv6Addr(const ::in6_addr& addr) { std::memcpy(octets_, &addr, 16); }

  // In host order.
  constexpr std::array<u16, 8> segments() const {
    std::array<u16, 8> out{};
    for (std::size_t i = 0; i < 8; ++i) out[i] = segment(static_cast<int>(i));
    return out;
  }
  constexpr std::array<u8, 16> octets() const {
    std::array<u8, 16> out{};
    for (std::size_t i = 0; i < 16; ++i) out[i] = octets_[i];
    return out;
  }
  constexpr explicit operator u128() const {
    u128 bits = 0;
    for (int i = 0; i < 16; ++i) bits = (bits << 8) | octets_[i];
    return bits;
  }
  ::in6_addr to_c() const {
    ::in6_addr out;
    std::memcpy(&out, octets_, 16);
    return out;
  }

  // ::
  constexpr bool is_unspecified() const { return *this == UNSPECIFIED; }
  // ::1
  constexpr bool is_loopback() const { return *this == LOCALHOST; }
  // ff00::/8
  constexpr bool is_multicast() const { return octets_[0] == 0xFF; }
  // fc00::/7
  constexpr bool is_unique_local() const { return (octets_[0] & 0xFE) == 0xFC; }
  // fe80::/10
  constexpr bool is_unicast_link_local() const { return (segment(0) & 0xFFC0) == 0xFE80; }
  // fe80::/64: the first four segments exactly fe80, 0, 0, 0.
  constexpr bool is_unicast_link_local_strict() const {
    return segment(0) == 0xFE80 && segment(1) == 0 && segment(2) == 0 && segment(3) == 0;
  }
  // fec0::/10
  constexpr bool is_unicast_site_local() const { return (segment(0) & 0xFFC0) == 0xFEC0; }
  // 2001:db8::/32
  constexpr bool is_documentation() const { return segment(0) == 0x2001 && segment(1) == 0xDB8; }
  // None of multicast, loopback, unicast link-local (fe80::/10), unique
  // local, unspecified, documentation.
  constexpr bool is_unicast_global() const {
    return !is_multicast() && !is_loopback() && !is_unicast_link_local() && !is_unique_local() &&
           !is_unspecified() && !is_documentation();
  }
  // A multicast address of Global scope, or any other address that is
  // unicast global.
  constexpr bool is_global() const {
    if (is_multicast()) {
      vesh::Option<Ipv6MulticastScope> scope = multicast_scope();
      return scope.is_some() && *scope == Ipv6MulticastScope::Global;
    }
    return is_unicast_global();
  }
  // By the low four bits of the first segment of a multicast address: 1, 2,
  // 3, 4, 5, 8 and 14 name a scope; other values and other addresses none.
  constexpr vesh::Option<Ipv6MulticastScope> multicast_scope() const {
    if (!is_multicast()) return vesh::None;
    switch (segment(0) & 0xF) {
      case 1:
        return Ipv6MulticastScope::InterfaceLocal;
      case 2:
        return Ipv6MulticastScope::LinkLocal;
      case 3:
        return Ipv6MulticastScope::RealmLocal;
      case 4:
        return Ipv6MulticastScope::AdminLocal;
      case 5:
        return Ipv6MulticastScope::SiteLocal;
      case 8:
        return Ipv6MulticastScope::OrganizationLocal;
      case 14:
        return Ipv6MulticastScope::Global;
      default:
        return vesh::None;
    }
  }

  // The IPv4 address of the mapped form ::ffff:a.b.c.d only.
  constexpr vesh::Option<Ipv4Addr> to_ipv4_mapped() const {
    if (!first_80_bits_zero() || segment(5) != 0xFFFF) return vesh::None;
    return last_32_bits();
  }
  // The last 32 bits whenever the first 80 bits are zero and the sixth
  // segment is 0 or ffff: the mapped and the compatible forms, so :: gives
  // 0.0.0.0 and ::1 gives 0.0.0.1.
  constexpr vesh::Option<Ipv4Addr> to_ipv4() const {
    if (!first_80_bits_zero() || (segment(5) != 0 && segment(5) != 0xFFFF)) return vesh::None;
    return last_32_bits();
  }

  // The text form with "::" and an optional dotted IPv4 ending.
  VORN_EXPORT static vesh::Result<Ipv6Addr, AddrParseError> from_str(vesh::str s);
  VORN_EXPORT vesh::fmt::Result display(vesh::fmt::Formatter& f) const;
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return display(f); }

  friend constexpr bool operator==(const Ipv6Addr&, const Ipv6Addr&) = default;
  // Octet by octet, which is segment by segment from the first.
  friend constexpr std::strong_ordering operator<=>(const Ipv6Addr&, const Ipv6Addr&) = default;

 private:
  constexpr u16 segment(int i) const { return static_cast<u16>((u16{octets_[2 * i]} << 8) | octets_[2 * i + 1]); }
  constexpr bool first_80_bits_zero() const {
    for (int i = 0; i < 10; ++i)
      if (octets_[i] != 0) return false;
    return true;
  }
  constexpr Ipv4Addr last_32_bits() const { return Ipv4Addr(octets_[12], octets_[13], octets_[14], octets_[15]); }

  // The alignment of in6_addr, so the address can be handed to the C
  // library where a structure holds it.
  alignas(4) u8 octets_[16];
};

inline constexpr Ipv6Addr Ipv6Addr::LOCALHOST{0, 0, 0, 0, 0, 0, 0, 1};
inline constexpr Ipv6Addr Ipv6Addr::UNSPECIFIED{};

static_assert(sizeof(Ipv6Addr) == sizeof(::in6_addr) && alignof(Ipv6Addr) == alignof(::in6_addr));

constexpr Ipv6Addr Ipv4Addr::to_ipv6_compatible() const {
  return Ipv6Addr(std::array<u8, 16>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, octets_[0], octets_[1], octets_[2], octets_[3]});
}
constexpr Ipv6Addr Ipv4Addr::to_ipv6_mapped() const {
  return Ipv6Addr(
      std::array<u8, 16>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, octets_[0], octets_[1], octets_[2], octets_[3]});
}

}  // namespace nusk::net

template <>
struct std::hash<nusk::net::Ipv6Addr> {
  std::size_t operator()(const nusk::net::Ipv6Addr& a) const noexcept {
    std::array<vesh::u8, 16> o = a.octets();
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(o.data()), o.size()));
  }
};
