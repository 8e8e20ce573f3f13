// `Ipv4Addr`: an IPv4 address, four octets in network order, laid out as
// the C library's `in_addr`.
//
//   using nusk::net::Ipv4Addr;
//   Ipv4Addr a(192, 168, 0, 1);
//   a.octets();                                   // {192, 168, 0, 1}
//   static_cast<vesh::u32>(a);                    // 0xC0A80001: the first octet is the top byte
//   Ipv4Addr(0x7F000001u) == Ipv4Addr::LOCALHOST; // true
//   a.is_private();                               // true
//   a.to_ipv6_mapped();                           // ::ffff:192.168.0.1
//   Ipv4Addr::from_str("10.0.0.1");               // Ok(10.0.0.1); Err(AddrParseError) for bad text
//   format("{}"_f, a);                            // "192.168.0.1"; width, fill and precision
//                                                 // apply to the whole text: "{:>15}", "{:.3}"
//
// Addresses order as their 32-bit numbers, that is octet by octet, and hash
// for std::unordered_map. Each predicate names the ranges it tests; the
// text form is written in one piece, so padding sees the whole address.
#pragma once

#include <netinet/in.h>

#include <array>
#include <compare>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "nusk/net/addr_parse_error.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/error.hpp"
#include "vesh/primitives.hpp"
#include "vesh/result.hpp"
#include "vesh/str_/core.hpp"

namespace vesh::fmt {
class Formatter;
}

namespace nusk::net {

using vesh::u16;
using vesh::u32;
using vesh::u8;

class Ipv6Addr;

class Ipv4Addr {
 public:
  static const Ipv4Addr LOCALHOST;    // 127.0.0.1
  static const Ipv4Addr UNSPECIFIED;  // 0.0.0.0
  static const Ipv4Addr BROADCAST;    // 255.255.255.255

  constexpr Ipv4Addr() : octets_{0, 0, 0, 0} {}
  constexpr Ipv4Addr(u8 a, u8 b, u8 c, u8 d) : octets_{a, b, c, d} {}
  constexpr Ipv4Addr(const std::array<u8, 4>& octets) : octets_{octets[0], octets[1], octets[2], octets[3]} {}
  // The first octet is the most significant byte of `bits`.
  constexpr explicit Ipv4Addr(u32 bits)
      : octets_{static_cast<u8>(bits >> 24), static_cast<u8>(bits >> 16), static_cast<u8>(bits >> 8),
                static_cast<u8>(bits)} {}
  // A copy of the C structure.
  explicit Ipv4Addr(const ::in_addr& addr) { std::memcpy(octets_, &addr, 4); }

  constexpr std::array<u8, 4> octets() const { return {octets_[0], octets_[1], octets_[2], octets_[3]}; }
  constexpr explicit operator u32() const {
    return (u32{octets_[0]} << 24) | (u32{octets_[1]} << 16) | (u32{octets_[2]} << 8) | u32{octets_[3]};
  }
  ::in_addr to_c() const {
    ::in_addr out;
    std::memcpy(&out, octets_, 4);
    return out;
  }

  // 0.0.0.0
  constexpr bool is_unspecified() const { return bits() == 0; }
  // 127.0.0.0/8
  constexpr bool is_loopback() const { return octets_[0] == 127; }
  // 10.0.0.0/8, 172.16.0.0/12, 192.168.0.0/16
  constexpr bool is_private() const {
    return octets_[0] == 10 || (octets_[0] == 172 && (octets_[1] & 0xF0) == 16) ||
           (octets_[0] == 192 && octets_[1] == 168);
  }
  // 169.254.0.0/16
  constexpr bool is_link_local() const { return octets_[0] == 169 && octets_[1] == 254; }
  // 100.64.0.0/10
  constexpr bool is_shared() const { return octets_[0] == 100 && (octets_[1] & 0xC0) == 64; }
  // 192.0.0.0/24
  constexpr bool is_ietf_protocol_assignment() const {
    return octets_[0] == 192 && octets_[1] == 0 && octets_[2] == 0;
  }
  // 198.18.0.0/15
  constexpr bool is_benchmarking() const { return octets_[0] == 198 && (octets_[1] & 0xFE) == 18; }
  // 240.0.0.0/4 except 255.255.255.255
  constexpr bool is_reserved() const { return (octets_[0] & 0xF0) == 240 && !is_broadcast(); }
  // 224.0.0.0/4
  constexpr bool is_multicast() const { return (octets_[0] & 0xF0) == 224; }
  // 255.255.255.255
  constexpr bool is_broadcast() const { return bits() == 0xFFFFFFFFu; }
  // 192.0.2.0/24, 198.51.100.0/24, 203.0.113.0/24
  constexpr bool is_documentation() const {
    return (octets_[0] == 192 && octets_[1] == 0 && octets_[2] == 2) ||
           (octets_[0] == 198 && octets_[1] == 51 && octets_[2] == 100) ||
           (octets_[0] == 203 && octets_[1] == 0 && octets_[2] == 113);
  }
  // Reachable on the public internet: 192.0.0.9 and 192.0.0.10 always (they
  // are globally routed although their block is a protocol assignment);
  // otherwise none of the special ranges above (multicast does not count
  // against it) and not in 0.0.0.0/8.
  constexpr bool is_global() const {
    if (bits() == 0xC0000009u || bits() == 0xC000000Au) return true;
    return !is_private() && !is_loopback() && !is_link_local() && !is_broadcast() && !is_documentation() &&
           !is_shared() && !is_ietf_protocol_assignment() && !is_reserved() && !is_benchmarking() &&
           octets_[0] != 0;
  }

  // ::a.b.c.d
  constexpr Ipv6Addr to_ipv6_compatible() const;
  // ::ffff:a.b.c.d
  constexpr Ipv6Addr to_ipv6_mapped() const;

  // The dotted decimal text.
  VORN_EXPORT static vesh::Result<Ipv4Addr, AddrParseError> from_str(vesh::str s);
  VORN_EXPORT vesh::fmt::Result display(vesh::fmt::Formatter& f) const;
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return display(f); }

  friend constexpr bool operator==(const Ipv4Addr&, const Ipv4Addr&) = default;
  // Octet by octet from the first, which is the order of the 32-bit numbers.
  friend constexpr std::strong_ordering operator<=>(const Ipv4Addr&, const Ipv4Addr&) = default;

 private:
  constexpr u32 bits() const { return static_cast<u32>(*this); }

  // The alignment of in_addr, so the address can be handed to the C library
  // where a structure holds it.
  alignas(4) u8 octets_[4];
};

inline constexpr Ipv4Addr Ipv4Addr::LOCALHOST{127, 0, 0, 1};
inline constexpr Ipv4Addr Ipv4Addr::UNSPECIFIED{0, 0, 0, 0};
inline constexpr Ipv4Addr Ipv4Addr::BROADCAST{255, 255, 255, 255};

static_assert(sizeof(Ipv4Addr) == sizeof(::in_addr) && alignof(Ipv4Addr) == alignof(::in_addr));

}  // namespace nusk::net

template <>
struct std::hash<nusk::net::Ipv4Addr> {
  std::size_t operator()(const nusk::net::Ipv4Addr& a) const noexcept {
    return std::hash<vesh::u32>{}(static_cast<vesh::u32>(a));
  }
};

// The conversions to IPv6 need the complete Ipv6Addr.
#include "nusk/net/ipv6_addr.hpp"
