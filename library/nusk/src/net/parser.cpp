// The address parser: the from_str functions of every address type.
//
// A Parser holds the unread rest of the text. Every reading step is atomic:
// when it fails, the position goes back to where the step began, so a
// failed alternative consumes nothing and the next one starts from the same
// place. A whole parse must consume the whole text.

#include "nusk/net/ip_addr.hpp"
#include "nusk/net/ipv4_addr.hpp"
#include "nusk/net/ipv6_addr.hpp"
#include "nusk/net/socket_addr.hpp"
#include "nusk/net/socket_addr_v4.hpp"
#include "nusk/net/socket_addr_v6.hpp"

namespace nusk::net::parser {

namespace {

using vesh::u16;
using vesh::u32;
using vesh::u8;

class Parser {
 public:
  explicit Parser(vesh::str s) : pos_(s.as_bytes().as_ptr()), end_(pos_ + s.len()) {}

  bool at_end() const { return pos_ == end_; }

  bool read_given_char(char c) {
    if (pos_ == end_ || *pos_ != static_cast<u8>(c)) return false;
    ++pos_;
    return true;
  }

  // Digits in `radix` (10 or 16), one at a time; the number fails as soon
  // as it has more than `max_digits` digits or reaches `upto`, and when it
  // has none. Leading zeros count as digits.
  bool read_number(u32 radix, u32 max_digits, u32 upto, u32& out) {
    const u8* start = pos_;
    u32 value = 0;
    u32 count = 0;
    while (pos_ != end_) {
      u32 d = digit(*pos_, radix);
      if (d >= radix) break;
      ++pos_;
      // At most 5 decimal or 4 hexadecimal digits get here before the
      // check below, so the value cannot overflow.
      value = value * radix + d;
      ++count;
      if (count > max_digits || value >= upto) return fail(start);
    }
    if (count == 0) return fail(start);
    out = value;
    return true;
  }

  // Four decimal numbers of at most 3 digits below 256, separated by ".".
  bool read_ipv4_addr(u8 (&octets)[4]) {
    const u8* start = pos_;
    for (int i = 0; i < 4; ++i) {
      if (i > 0 && !read_given_char('.')) return fail(start);
      u32 v;
      if (!read_number(10, 3, 256, v)) return fail(start);
      octets[i] = static_cast<u8>(v);
    }
    return true;
  }

  // Groups separated by ":", at most `limit` of them, into `groups`. At
  // every place where two segments still fit, an embedded IPv4 address is
  // tried first; it fills two segments and ends the reading. A group that
  // cannot be read ends it too. Returns the count of segments filled and
  // whether the last two came from an IPv4 address.
  u32 read_groups(u16* groups, u32 limit, bool& ended_with_ipv4) {
    ended_with_ipv4 = false;
    u32 i = 0;
    while (i < limit) {
      if (i + 1 < limit) {
        const u8* start = pos_;
        u8 o[4];
        if ((i == 0 || read_given_char(':')) && read_ipv4_addr(o)) {
          groups[i] = static_cast<u16>((o[0] << 8) | o[1]);
          groups[i + 1] = static_cast<u16>((o[2] << 8) | o[3]);
          ended_with_ipv4 = true;
          return i + 2;
        }
        pos_ = start;
      }
      const u8* start = pos_;
      u32 g;
      if ((i == 0 || read_given_char(':')) && read_number(16, 4, 0x10000, g)) {
        groups[i] = static_cast<u16>(g);
        ++i;
        continue;
      }
      pos_ = start;
      break;
    }
    return i;
  }

  // A full head of 8 segments, or a head without an IPv4 ending, "::" and
  // a tail of at most 7 - head segments placed at the end.
  bool read_ipv6_addr(Ipv6Addr& out) {
    const u8* start = pos_;
    u16 head[8];
    bool head_ipv4;
    u32 head_len = read_groups(head, 8, head_ipv4);
    if (head_len == 8) {
      out = from_segments(head, 8, nullptr, 0);
      return true;
    }
    if (head_ipv4) return fail(start);
    if (!read_given_char(':') || !read_given_char(':')) return fail(start);
    u16 tail[8];
    bool tail_ipv4;
    u32 tail_len = read_groups(tail, 7 - head_len, tail_ipv4);
    out = from_segments(head, head_len, tail, tail_len);
    return true;
  }

  bool read_ipv4(Ipv4Addr& out) {
    u8 o[4];
    if (!read_ipv4_addr(o)) return false;
    out = Ipv4Addr(o[0], o[1], o[2], o[3]);
    return true;
  }

  // ":" and a decimal number of at most 5 digits below 65536.
  bool read_port(u16& out) {
    const u8* start = pos_;
    u32 v;
    if (!read_given_char(':') || !read_number(10, 5, 0x10000, v)) return fail(start);
    out = static_cast<u16>(v);
    return true;
  }

  bool read_socket_addr_v4(SocketAddrV4& out) {
    const u8* start = pos_;
    Ipv4Addr ip;
    u16 port;
    if (!read_ipv4(ip) || !read_port(port)) return fail(start);
    out = SocketAddrV4(ip, port);
    return true;
  }

  // "[", the address, "]" and the port; no "%" zone.
  bool read_socket_addr_v6(SocketAddrV6& out) {
    const u8* start = pos_;
    Ipv6Addr ip;
    u16 port;
    if (!read_given_char('[') || !read_ipv6_addr(ip) || !read_given_char(']') || !read_port(port))
      return fail(start);
    out = SocketAddrV6(ip, port, 0, 0);
    return true;
  }

 private:
  // The value of `c` as a digit, or a value of at least `radix`.
  static u32 digit(u8 c, u32 radix) {
    u32 d = static_cast<u32>(c) - '0';
    if (d < 10 || radix == 10) return d;
    u32 letter = (static_cast<u32>(c) | 0x20) - 'a';
    return letter < 6 ? letter + 10 : radix;
  }

  static Ipv6Addr from_segments(const u16* head, u32 head_len, const u16* tail, u32 tail_len) {
    std::array<u16, 8> s{};
    for (u32 i = 0; i < head_len; ++i) s[i] = head[i];
    for (u32 i = 0; i < tail_len; ++i) s[8 - tail_len + i] = tail[i];
    return Ipv6Addr(s);
  }

  bool fail(const u8* start) {
    pos_ = start;
    return false;
  }

  const u8* pos_;
  const u8* end_;
};

// Runs one reading step over the whole text: it must succeed and leave
// nothing unread.
template <class T, class Step>
vesh::Result<T, AddrParseError> parse_with(vesh::str s, Step step) {
  Parser p(s);
  T value;
  if (step(p, value) && p.at_end()) return vesh::Ok(value);
  return vesh::Err(AddrParseError{});
}

}  // namespace

}  // namespace nusk::net::parser

namespace nusk::net {

using parser::Parser;

vesh::Result<Ipv4Addr, AddrParseError> Ipv4Addr::from_str(vesh::str s) {
  return parser::parse_with<Ipv4Addr>(s, [](Parser& p, Ipv4Addr& out) { return p.read_ipv4(out); });
}

vesh::Result<Ipv6Addr, AddrParseError> Ipv6Addr::from_str(vesh::str s) {
  return parser::parse_with<Ipv6Addr>(s, [](Parser& p, Ipv6Addr& out) { return p.read_ipv6_addr(out); });
}

vesh::Result<IpAddr, AddrParseError> IpAddr::from_str(vesh::str s) {
  return parser::parse_with<IpAddr>(s, [](Parser& p, IpAddr& out) {
    Ipv4Addr v4;
    if (p.read_ipv4(v4)) {
      out = v4;
      return true;
    }
    Ipv6Addr v6;
    if (p.read_ipv6_addr(v6)) {
      out = v6;
      return true;
    }
    return false;
  });
}

vesh::Result<SocketAddrV4, AddrParseError> SocketAddrV4::from_str(vesh::str s) {
  return parser::parse_with<SocketAddrV4>(s, [](Parser& p, SocketAddrV4& out) { return p.read_socket_addr_v4(out); });
}

vesh::Result<SocketAddrV6, AddrParseError> SocketAddrV6::from_str(vesh::str s) {
  return parser::parse_with<SocketAddrV6>(s, [](Parser& p, SocketAddrV6& out) { return p.read_socket_addr_v6(out); });
}

vesh::Result<SocketAddr, AddrParseError> SocketAddr::from_str(vesh::str s) {
  return parser::parse_with<SocketAddr>(s, [](Parser& p, SocketAddr& out) {
    SocketAddrV4 v4;
    if (p.read_socket_addr_v4(v4)) {
      out = v4;
      return true;
    }
    SocketAddrV6 v6;
    if (p.read_socket_addr_v6(v6)) {
      out = v6;
      return true;
    }
    return false;
  });
}

}  // namespace nusk::net
