// `AddrParseError`: the failure of every address parser (Ipv4Addr::from_str,
// Ipv6Addr, IpAddr, SocketAddrV4, SocketAddrV6, SocketAddr).
//
//   auto r = nusk::net::Ipv4Addr::from_str("1.2.3.256");
//   format("{}"_f, r.unwrap_err());    // "invalid IP address syntax"
//   format("{:?}"_f, r.unwrap_err());  // "AddrParseError(())"
//
// It carries nothing: the text was not an address of the asked kind. It is
// an error type (nusk/error.hpp), so it boxes into an io::Error.
#pragma once

#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/impls.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str_/core.hpp"

namespace nusk::net {

struct AddrParseError {
  vesh::Unit marker;

  vesh::str description() const { return "invalid IP address syntax"; }
  // Through the padding, as every error message.
  vesh::fmt::Result display(vesh::fmt::Formatter& f) const { return f.pad(description()); }
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return f.debug_tuple("AddrParseError").field(marker).finish(); }

  friend constexpr bool operator==(const AddrParseError&, const AddrParseError&) { return true; }
};

}  // namespace nusk::net
