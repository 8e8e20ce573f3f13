// The address parser on arbitrary bytes: it never fails other than with
// AddrParseError, agrees with inet_pton wherever inet_pton accepts (and
// differs only by zeros in front of dotted octets), what it accepts is
// written back as text that parses to the same value, and IpAddr and
// SocketAddr accept exactly what one of their variants accepts.
#include <arpa/inet.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "nusk/net/ip_addr.hpp"
#include "nusk/net/socket_addr.hpp"
#include "pilv/fmt/format.hpp"
#include "vesh/str_/converts.hpp"
#include "vesh/fmt/format_string.hpp"

using namespace vesh::literals;
using nusk::net::IpAddr;
using nusk::net::Ipv4Addr;
using nusk::net::Ipv6Addr;
using nusk::net::SocketAddr;
using nusk::net::SocketAddrV4;
using nusk::net::SocketAddrV6;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

// The text forms, outside the template below: clang++ does not
// instantiate a format literal inside a function template.
pilv::String text_of(const Ipv4Addr& v) { return pilv::fmt::format("{}"_f, v); }
pilv::String text_of(const Ipv6Addr& v) { return pilv::fmt::format("{}"_f, v); }
pilv::String text_of(const SocketAddrV4& v) { return pilv::fmt::format("{}"_f, v); }
pilv::String text_of(const SocketAddrV6& v) { return pilv::fmt::format("{}"_f, v); }
pilv::String text_of(const SocketAddr& v) { return pilv::fmt::format("{}"_f, v); }

// Written as text and parsed again, the value comes back.
template <class T>
void round_trip(const T& value) {
  pilv::String text = text_of(value);
  auto again = T::from_str(text.as_str());
  check(again.is_ok() && again.unwrap() == value);
}

// Leading zeros taken off the octets of a dotted ending.
std::string without_octet_zeros(const std::string& text) {
  std::string::size_type start = text.rfind(':');
  start = start == std::string::npos ? 0 : start + 1;
  std::string out = text.substr(0, start);
  bool at_octet_start = true;
  for (std::string::size_type i = start; i < text.size(); ++i) {
    char c = text[i];
    if (at_octet_start && c == '0' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') continue;
    at_octet_start = c == '.';
    out += c;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  // Only text is asked of the parser.
  auto utf8 = vesh::str_::from_utf8(vesh::Slice<const vesh::u8>(data, size));
  if (utf8.is_err()) return 0;
  vesh::str s = utf8.unwrap();
  std::string text(reinterpret_cast<const char*>(data), size);
  bool has_nul = text.find('\0') != std::string::npos;

  auto v4 = Ipv4Addr::from_str(s);
  auto v6 = Ipv6Addr::from_str(s);
  auto ip = IpAddr::from_str(s);
  check(ip.is_ok() == (v4.is_ok() || v6.is_ok()));
  if (v4.is_ok()) {
    round_trip(v4.unwrap());
    check(ip.unwrap() == IpAddr(v4.unwrap()));
  }
  if (v6.is_ok()) round_trip(v6.unwrap());

  if (!has_nul) {
    in_addr c4;
    if (inet_pton(AF_INET, text.c_str(), &c4) == 1) {
      check(v4.is_ok() && v4.unwrap() == Ipv4Addr(c4));
    } else if (v4.is_ok()) {
      check(inet_pton(AF_INET, without_octet_zeros(text).c_str(), &c4) == 1 && v4.unwrap() == Ipv4Addr(c4));
    }
    in6_addr c6;
    if (inet_pton(AF_INET6, text.c_str(), &c6) == 1) {
      check(v6.is_ok() && v6.unwrap() == Ipv6Addr(c6));
    } else if (v6.is_ok()) {
      check(inet_pton(AF_INET6, without_octet_zeros(text).c_str(), &c6) == 1 && v6.unwrap() == Ipv6Addr(c6));
    }
  }

  auto s4 = SocketAddrV4::from_str(s);
  auto s6 = SocketAddrV6::from_str(s);
  auto sa = SocketAddr::from_str(s);
  check(sa.is_ok() == (s4.is_ok() || s6.is_ok()));
  if (s4.is_ok()) round_trip(s4.unwrap());
  if (s6.is_ok()) round_trip(s6.unwrap());
  if (sa.is_ok()) round_trip(sa.unwrap());
  return 0;
}
