// The address parser: the from_str functions of every address type.
//
// A Parser holds the unread rest of the text. Every reading step is atomic:
// when it fails, the position goes back to where the step began, so a
// failed alternative consumes nothing and the next one starts from the same
// place. A whole parse must consume the whole text.
//
// The text is first copied into a zero-filled buffer with room behind it,
// so the digit runs are measured by looking at the next few bytes all at
// once rather than byte by byte: on addresses of random shape that is what
// keeps the branch predictor out of the way. A zero byte is no digit and no
// separator, so reading past the end finds nothing, as the end itself does.

#include <cstring>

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
using vesh::usize;

// The longest text of any address form: "[" and 45 bytes of IPv6 address
// with an IPv4 ending (every group at most 4 digits, every octet at most
// 3), then "]:" and 5 digits of port. Longer text is no address.
constexpr usize MAX_TEXT = 53;
// Bytes that may be looked at past the end.
constexpr usize LOOKAHEAD = 8;

// The value of each byte as a hexadecimal digit, or 16 for other bytes.
struct HexTable {
  u8 value[256];
};
constexpr HexTable make_hex_table() {
  HexTable t{};
  for (u8& v : t.value) v = 16;
  for (int c = '0'; c <= '9'; ++c) t.value[c] = static_cast<u8>(c - '0');
  for (int c = 'a'; c <= 'f'; ++c) t.value[c] = static_cast<u8>(c - 'a' + 10);
  for (int c = 'A'; c <= 'F'; ++c) t.value[c] = static_cast<u8>(c - 'A' + 10);
  return t;
}
constexpr HexTable HEX = make_hex_table();

class Parser {
 public:
  // `text` has LOOKAHEAD zero bytes after its `len` bytes.
  Parser(const u8* text, usize len) : pos_(text), end_(text + len) {}

  bool at_end() const { return pos_ == end_; }

  bool read_given_char(char c) {
    if (*pos_ != static_cast<u8>(c)) return false;
    ++pos_;
    return true;
  }

  // Digits in `RADIX`, one at a time; the number fails as soon as it has
  // more than `MAX_DIGITS` digits or reaches `UPTO`, and when it has none.
  // Leading zeros count as digits.
  template <u32 RADIX, u32 MAX_DIGITS, u32 UPTO>
  bool read_number(u32& out) {
    const u8* start = pos_;
    u32 value = 0;
    u32 count = 0;
    for (;;) {
      u32 d = RADIX == 16 ? HEX.value[*pos_] : static_cast<u32>(*pos_) - '0';
      if (d >= RADIX) break;
      ++pos_;
      // At most 5 decimal or 4 hexadecimal digits get here before the
      // check below, so the value cannot overflow.
      value = value * RADIX + d;
      ++count;
      if (count > MAX_DIGITS || value >= UPTO) return fail(start);
    }
    if (count == 0) return fail(start);
    out = value;
    return true;
  }

  // read_number<10, 3, 256>, with the digits measured at once: how many
  // there are decides, so a fourth digit fails the octet as it would one
  // digit at a time, and so does a value of 256 or more.
  bool read_octet(u32& out) {
    u32 d0 = static_cast<u32>(pos_[0]) - '0';
    u32 d1 = static_cast<u32>(pos_[1]) - '0';
    u32 d2 = static_cast<u32>(pos_[2]) - '0';
    u32 d3 = static_cast<u32>(pos_[3]) - '0';
    u32 a0 = d0 < 10, a1 = a0 & (d1 < 10), a2 = a1 & (d2 < 10), a3 = a2 & (d3 < 10);
    u32 n = a0 + a1 + a2 + a3;
    // Digits past the run are multiplied by 0.
    static constexpr u32 M0[5] = {0, 1, 10, 100, 0};
    static constexpr u32 M1[5] = {0, 0, 1, 10, 0};
    static constexpr u32 M2[5] = {0, 0, 0, 1, 0};
    u32 value = d0 * M0[n] + d1 * M1[n] + d2 * M2[n];
    if (n - 1 > 2 || value >= 256) return false;
    pos_ += n;
    out = value;
    return true;
  }

  // Four octets separated by single "." characters.
  bool read_ipv4_addr(u8 (&octets)[4]) {
    const u8* start = pos_;
    for (int i = 0; i < 4; ++i) {
      if (i > 0 && !read_given_char('.')) return fail(start);
      u32 v;
      if (!read_octet(v)) return fail(start);
      octets[i] = static_cast<u8>(v);
    }
    return true;
  }

  // Groups separated by ":", at most `limit` of them, into `groups`. At
  // every place where two segments still fit, an embedded IPv4 address is
  // tried first; it fills two segments and ends the reading. A group is a
  // hexadecimal number of at most 4 digits (read_number<16, 4, 0x10000>);
  // one that cannot be read ends the reading too. Returns the count of
  // segments filled and whether the last two came from an IPv4 address.
  u32 read_groups(u16* groups, u32 limit, bool& ended_with_ipv4) {
    ended_with_ipv4 = false;
    u32 i = 0;
    while (i < limit) {
      const u8* start = pos_;
      if (i > 0 && !read_given_char(':')) break;
      u32 value;
      u32 n = hex_run(value);
      // An IPv4 address can only begin where 1 to 3 digits have a "."
      // after them; anywhere else its attempt fails, so it is made only
      // there (the outcome is the same).
      if (i + 1 < limit && n - 1 <= 2 && pos_[n] == '.') {
        u8 o[4];
        if (read_ipv4_addr(o)) {
          groups[i] = static_cast<u16>((o[0] << 8) | o[1]);
          groups[i + 1] = static_cast<u16>((o[2] << 8) | o[3]);
          ended_with_ipv4 = true;
          return i + 2;
        }
      }
      if (n - 1 > 3) {
        pos_ = start;
        break;
      }
      pos_ += n;
      groups[i] = static_cast<u16>(value);
      ++i;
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
    if (!read_given_char(':') || !read_number<10, 5, 0x10000>(v)) return fail(start);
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
  // How many hexadecimal digits start here (5 meaning "more than 4") and
  // the value of the first four of them.
  u32 hex_run(u32& value) const {
    u32 d0 = HEX.value[pos_[0]], d1 = HEX.value[pos_[1]], d2 = HEX.value[pos_[2]], d3 = HEX.value[pos_[3]],
        d4 = HEX.value[pos_[4]];
    // Bit k: byte k is no digit; bit 5 stops the count at five.
    u32 stops = (d0 >> 4) | ((d1 >> 4) << 1) | ((d2 >> 4) << 2) | ((d3 >> 4) << 3) | ((d4 >> 4) << 4) | 32;
    u32 n = static_cast<u32>(__builtin_ctz(stops));
    u32 four = ((d0 & 15) << 12) | ((d1 & 15) << 8) | ((d2 & 15) << 4) | (d3 & 15);
    u32 kept = n < 4 ? n : 4;
    value = static_cast<u32>(vesh::u64{four} >> (16 - 4 * kept));
    return n;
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

// Copies `len` bytes (at most MAX_TEXT) in fixed-size pieces, the last one
// overlapping the one before: a call of memcpy for a few bytes costs more
// than the parse of an IPv4 address, and a loop whose count follows the
// length is a branch the predictor misses on text of random length.
void copy_short(u8* to, const u8* from, usize len) {
  if (len > 16) {
    std::memcpy(to, from, 16);
    if (len > 32) std::memcpy(to + 16, from + 16, 16);
    if (len > 48) std::memcpy(to + 32, from + 32, 16);
    std::memcpy(to + len - 16, from + len - 16, 16);
  } else if (len >= 8) {
    std::memcpy(to, from, 8);
    std::memcpy(to + len - 8, from + len - 8, 8);
  } else if (len >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + len - 4, from + len - 4, 4);
  } else {
    for (usize i = 0; i < len; ++i) to[i] = from[i];
  }
}

// Runs one reading step over the whole text: it must succeed and leave
// nothing unread.
template <class T, class Step>
vesh::Result<T, AddrParseError> parse_with(vesh::str s, Step step) {
  if (s.len() > MAX_TEXT) return vesh::Err(AddrParseError{});
  u8 padded[MAX_TEXT + LOOKAHEAD] = {};
  copy_short(padded, s.as_ptr(), s.len());
  Parser p(padded, s.len());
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
