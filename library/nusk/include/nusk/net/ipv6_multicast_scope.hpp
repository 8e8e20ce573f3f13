// `Ipv6MulticastScope`: how far an IPv6 multicast address reaches, read
// from the low four bits of its first segment (Ipv6Addr::multicast_scope).
//
//   nusk::net::Ipv6Addr(0xff0e, 0, 0, 0, 0, 0, 0, 1).multicast_scope();
//   // Some(Ipv6MulticastScope::Global); Debug "Global"
#pragma once

#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str_/core.hpp"

namespace nusk::net {

enum class Ipv6MulticastScope : vesh::u8 {
  InterfaceLocal,
  LinkLocal,
  RealmLocal,
  AdminLocal,
  SiteLocal,
  OrganizationLocal,
  Global,
};

// The variant's identifier.
constexpr vesh::str name(Ipv6MulticastScope scope) {
  constexpr vesh::str NAMES[] = {"InterfaceLocal", "LinkLocal",         "RealmLocal", "AdminLocal",
                                 "SiteLocal",      "OrganizationLocal", "Global"};
  return NAMES[static_cast<vesh::u8>(scope)];
}

}  // namespace nusk::net

template <>
struct vesh::fmt::Debug<nusk::net::Ipv6MulticastScope> {
  // Plain text, as a field-less enumeration prints: no padding.
  static Result fmt(nusk::net::Ipv6MulticastScope scope, Formatter& f) { return f.write_str(nusk::net::name(scope)); }
};
