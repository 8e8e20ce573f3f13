// The text forms of the addresses.
//
// Each text is built in a stack buffer as large as the longest text of its
// kind and handed to the formatter's pad step, which writes it straight out
// when the placeholder has neither width nor precision, and otherwise
// applies width, fill, alignment and precision to the whole address.

#include <cstring>

#include "nusk/net/ipv4_addr.hpp"
#include "nusk/net/ipv6_addr.hpp"
#include "nusk/net/socket_addr_v4.hpp"
#include "nusk/net/socket_addr_v6.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/num/digits.hpp"

namespace nusk::net {

namespace {

namespace digits = vesh::fmt::num::digits;
using vesh::usize;

// The longest texts: 255.255.255.255; ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff
// (an IPv4 ending is shorter); the same with ":65535" or "[", "]:65535".
constexpr usize IPV4_MAX = 15;
constexpr usize IPV6_MAX = 39;
constexpr usize SOCKET_V4_MAX = 21;
constexpr usize SOCKET_V6_MAX = 47;
// Room past the text for the fixed-size stores of the digit writers.
constexpr usize SLACK = 8;

char* put(char* out, const char* text, usize len) {
  std::memcpy(out, text, len);
  return out + len;
}

// Decimal text of one octet.
char* put_octet(char* out, u8 v) {
  const char* lut = vesh::fmt::num::DEC_DIGITS_LUT;
  if (v >= 100) {
    out[0] = static_cast<char>('0' + v / 100);
    std::memcpy(out + 1, lut + 2 * (v % 100), 2);
    return out + 3;
  }
  if (v >= 10) {
    std::memcpy(out, lut + 2 * v, 2);
    return out + 2;
  }
  out[0] = static_cast<char>('0' + v);
  return out + 1;
}

char* put_ipv4(char* out, const Ipv4Addr& a) {
  std::array<u8, 4> o = a.octets();
  out = put_octet(out, o[0]);
  for (int i = 1; i < 4; ++i) {
    *out++ = '.';
    out = put_octet(out, o[i]);
  }
  return out;
}

// Lower-case hexadecimal without leading zeros, by the integer formatter's
// own digit writer. Four bytes are always stored: the caller's buffer has
// room past the text.
char* put_segment(char* out, u16 v) {
  char digits_buf[12];
  char* end = digits_buf + 8;
  char* start = digits::hex(vesh::u64{v}, end, 'a');
  std::memcpy(out, start, 4);
  return out + (end - start);
}

char* put_segments(char* out, const u16* s, int from, int to) {
  for (int i = from; i < to; ++i) {
    if (i > from) *out++ = ':';
    out = put_segment(out, s[i]);
  }
  return out;
}

char* put_ipv6(char* out, const Ipv6Addr& a) {
  if (a.is_unspecified()) return put(out, "::", 2);
  if (a.is_loopback()) return put(out, "::1", 3);
  std::array<u16, 8> s = a.segments();
  if (vesh::Option<Ipv4Addr> v4 = a.to_ipv4()) {
    out = s[5] == 0 ? put(out, "::", 2) : put(out, "::ffff:", 7);
    return put_ipv4(out, *v4);
  }
  // The longest run of zero segments; a later run of the same length does
  // not replace an earlier one.
  int best_start = 0;
  int best_len = 0;
  for (int i = 0; i < 8;) {
    if (s[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && s[j] == 0) ++j;
    if (j - i > best_len) {
      best_start = i;
      best_len = j - i;
    }
    i = j;
  }
  // A single zero segment is never compressed.
  if (best_len > 1) {
    out = put_segments(out, s.data(), 0, best_start);
    out = put(out, "::", 2);
    return put_segments(out, s.data(), best_start + best_len, 8);
  }
  return put_segments(out, s.data(), 0, 8);
}

char* put_port(char* out, u16 port) {
  char digits_buf[8];
  char* end = digits_buf + sizeof digits_buf;
  char* start = digits::decimal(vesh::u32{port}, end);
  return put(out, start, static_cast<usize>(end - start));
}

vesh::fmt::Result pad(vesh::fmt::Formatter& f, const char* buf, const char* end) {
  return f.pad(vesh::str(buf, static_cast<usize>(end - buf)));
}

}  // namespace

vesh::fmt::Result Ipv4Addr::display(vesh::fmt::Formatter& f) const {
  char buf[IPV4_MAX + SLACK];
  return pad(f, buf, put_ipv4(buf, *this));
}

vesh::fmt::Result Ipv6Addr::display(vesh::fmt::Formatter& f) const {
  char buf[IPV6_MAX + SLACK];
  return pad(f, buf, put_ipv6(buf, *this));
}

vesh::fmt::Result SocketAddrV4::display(vesh::fmt::Formatter& f) const {
  char buf[SOCKET_V4_MAX + SLACK];
  char* out = put_ipv4(buf, ip_);
  *out++ = ':';
  return pad(f, buf, put_port(out, port()));
}

vesh::fmt::Result SocketAddrV6::display(vesh::fmt::Formatter& f) const {
  char buf[SOCKET_V6_MAX + SLACK];
  char* out = buf;
  *out++ = '[';
  out = put_ipv6(out, ip_);
  out = put(out, "]:", 2);
  return pad(f, buf, put_port(out, port()));
}

}  // namespace nusk::net
