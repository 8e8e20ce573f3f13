// Text and host names as socket addresses: parsed when they are addresses,
// resolved otherwise.

#include "nusk/net/to_socket_addrs.hpp"

#include "nusk/sys_common/net/lookup_host.hpp"
#include "vesh/str_/converts.hpp"

namespace nusk::net::detail {

namespace {

// Every resolved address gets the asked port: the resolver, asked for no
// service, gives port 0.
io::Result<SocketAddrs> collect(sys_common::net::LookupHost found) {
  pilv::Vec<SocketAddr> list;
  // An address that is handed over is copied into the list in the order the lookup gives it; a
  // lookup that gives none ends the loop at once and yields Ok with an empty list.
  while (vesh::Option<SocketAddr> a = found.next()) {
    a->set_port(found.port());
    list.push(*a);
  }
  return vesh::Ok(SocketAddrs(std::move(list)));
}

}  // namespace

// Bytes that are not valid UTF-8 become InvalidInput here, so the parsers and the resolver work on
// checked text only.
io::Result<vesh::str> text_from_chars(const char* data, vesh::usize len) {
  auto text = vesh::str_::from_utf8(vesh::Slice<const vesh::u8>(reinterpret_cast<const vesh::u8*>(data), len));
  if (text.is_err()) return vesh::Err(io::Error(io::ErrorKind::InvalidInput, "invalid socket address"));
  return vesh::Ok(text.value_unchecked());
}

io::Result<SocketAddrs> resolve_text(vesh::str text) {
  vesh::Result<SocketAddr, AddrParseError> parsed = SocketAddr::from_str(text);
  if (parsed.is_ok()) return vesh::Ok(SocketAddrs(parsed.value_unchecked()));
  return collect(VORN_TRY(sys_common::net::LookupHost::try_from(text)));
}

// The host comes without a port, so `port` is added to whichever form matches. "::1" fails as IPv4
// and matches as IPv6; a name such as "localhost" fails both and is looked up.
io::Result<SocketAddrs> resolve_host(vesh::str host, vesh::u16 port) {
  vesh::Result<Ipv4Addr, AddrParseError> v4 = Ipv4Addr::from_str(host);
  if (v4.is_ok()) return vesh::Ok(SocketAddrs(SocketAddr(v4.value_unchecked(), port)));
  vesh::Result<Ipv6Addr, AddrParseError> v6 = Ipv6Addr::from_str(host);
  if (v6.is_ok()) return vesh::Ok(SocketAddrs(SocketAddr(v6.value_unchecked(), port)));
  return collect(VORN_TRY(sys_common::net::LookupHost::try_from(host, port)));
}

io::Error invalid_port() { return io::Error(io::ErrorKind::InvalidInput, "invalid port value"); }

io::Error no_addresses() { return io::Error(io::ErrorKind::InvalidInput, "could not resolve to any addresses"); }

}  // namespace nusk::net::detail
