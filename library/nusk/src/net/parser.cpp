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

#include <emmintrin.h>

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

// The `len` bytes of `text` (7 to 16 of them) in a vector register, zeros
// after them, read by loads that stay inside the text. The register is
// built from loads rather than from a copy in memory: a load that spans two
// recent stores waits for both to land.
VORN_INLINE __m128i load_short(const u8* text, usize len) {
  vesh::u64 lo, hi = 0;
  if (len >= 8) {
    std::memcpy(&lo, text, 8);
    std::memcpy(&hi, text + len - 8, 8);
    // The bytes of `hi` that `lo` already holds go; for len 8 all of them.
    hi = len > 8 ? hi >> (8 * (16 - len)) : 0;
  } else {
    vesh::u32 a, b;
    std::memcpy(&a, text, 4);
    std::memcpy(&b, text + len - 4, 4);
    lo = a | (vesh::u64{b} << (8 * (len - 4)));
  }
  return _mm_set_epi64x(static_cast<long long>(hi), static_cast<long long>(lo));
}

// The same for 1 to 6 bytes.
VORN_INLINE __m128i load_tiny(const u8* text, usize len) {
  vesh::u64 lo = 0;
  for (usize i = 0; i < len; ++i) lo |= vesh::u64{text[i]} << (8 * i);
  return _mm_set_epi64x(0, static_cast<long long>(lo));
}

// The whole of `text` as an IPv4 address: the same language as a read of
// four octets that must reach the end, decided without a branch per byte.
// The dots and digits of all bytes are found at once, and so is the value
// of the number that ends at each byte; the octets are those that end just
// before a dot or at the end, and one test at the end takes it all in.
VORN_INLINE bool whole_ipv4(vesh::str text, u32& bits) {
  usize len = text.len();
  if (len < 7 || len > 15) return false;
  __m128i bytes = load_short(text.as_ptr(), len);
  __m128i values = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  __m128i is_digit = _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
  u32 dots = static_cast<u32>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'))));
  u32 digits = static_cast<u32>(_mm_movemask_epi8(is_digit));
  // The digit of each byte, 0 for any other byte, so a dot stops a number.
  __m128i digit = _mm_and_si128(values, is_digit);
  // The units and tens of the number ending at each byte: at most 99, so
  // bytes hold it, and ten times a digit is 2 times it plus 8 times it (no
  // bit crosses into the next byte in the 16-bit shift).
  __m128i tens = _mm_slli_si128(digit, 1);
  tens = _mm_add_epi8(tens, tens);
  __m128i low = _mm_add_epi8(digit, _mm_add_epi8(tens, _mm_slli_epi16(tens, 2)));
  // The hundreds: the digit two bytes back, when the byte between is a
  // digit as well.
  __m128i hundreds = _mm_slli_si128(_mm_and_si128(digit, _mm_srli_si128(is_digit, 1)), 2);
  // The whole number in 16-bit lanes, where up to 999 fits.
  __m128i zero = _mm_setzero_si128();
  __m128i hundred = _mm_set1_epi16(100);
  __m128i first = _mm_add_epi16(_mm_unpacklo_epi8(low, zero),
                                _mm_mullo_epi16(_mm_unpacklo_epi8(hundreds, zero), hundred));
  __m128i second = _mm_add_epi16(_mm_unpackhi_epi8(low, zero),
                                 _mm_mullo_epi16(_mm_unpackhi_epi8(hundreds, zero), hundred));
  __m128i limit = _mm_set1_epi16(255);
  u32 too_big = static_cast<u32>(
      _mm_movemask_epi8(_mm_packs_epi16(_mm_cmpgt_epi16(first, limit), _mm_cmpgt_epi16(second, limit))));
  alignas(16) u8 number_at[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(number_at), _mm_packus_epi16(first, second));
  // The last digit of each octet, the first three found from the low end
  // (bit 15 stands in when there are fewer, so every index stays inside).
  u32 ends = digits & ~(digits >> 1);
  u32 i0 = static_cast<u32>(__builtin_ctz(ends | 0x8000));
  u32 rest = ends & (ends - 1);
  u32 i1 = static_cast<u32>(__builtin_ctz(rest | 0x8000));
  rest &= rest - 1;
  u32 i2 = static_cast<u32>(__builtin_ctz(rest | 0x8000));
  u32 third_dot = dots & (dots - 1);
  third_dot &= third_dot - 1;
  // Only dots and digits; exactly three dots (one is left after taking two
  // and none after taking it too), each with a digit on both sides; no run
  // of four digits; no octet of 256 or more.
  bool ok = (dots | digits) == (1u << len) - 1 && third_dot != 0 && (third_dot & (third_dot - 1)) == 0 &&
            (dots & ~((digits << 1) & (digits >> 1))) == 0 &&
            (digits & (digits >> 1) & (digits >> 2) & (digits >> 3)) == 0 && (too_big & ends) == 0;
  bits = (u32{number_at[i0]} << 24) | (u32{number_at[i1]} << 16) | (u32{number_at[i2]} << 8) |
         u32{number_at[len - 1]};
  return ok;
}

// The count of set bits, without the library call that __builtin_popcount
// becomes on a processor baseline without the instruction.
VORN_INLINE u32 count_ones(vesh::u64 x) {
  x = x - ((x >> 1) & 0x5555555555555555u);
  x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<u32>((x * 0x0101010101010101u) >> 56);
}

// The positions of `c` in the `len` bytes of `text` (at most 48), one bit
// each, and those of the hexadecimal digits.
struct Classes {
  vesh::u64 colons;
  vesh::u64 hex;
};
VORN_INLINE Classes classify(const u8* text, usize len) {
  Classes out{0, 0};
  for (usize at = 0; at < len; at += 16) {
    usize rest = len - at;
    __m128i bytes = rest >= 16 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + at))
                               : rest >= 7 ? load_short(text + at, rest) : load_tiny(text + at, rest);
    vesh::u64 colons = static_cast<vesh::u32>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(':'))));
    __m128i d = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
    __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(9)), d);
    __m128i l = _mm_sub_epi8(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), _mm_set1_epi8('a'));
    __m128i letter = _mm_cmpeq_epi8(_mm_min_epu8(l, _mm_set1_epi8(5)), l);
    vesh::u64 hex = static_cast<vesh::u32>(_mm_movemask_epi8(_mm_or_si128(digit, letter)));
    out.colons |= colons << at;
    out.hex |= hex << at;
  }
  return out;
}

// The value of the hexadecimal field that ends before `end` and has `n`
// digits (1 to 4); every load stays inside the field.
VORN_INLINE u32 field_value(const u8* end, u32 n) {
  u32 v = 0;
  for (u32 k = 0; k < 4; ++k) {
    u32 in = k < n;
    u32 digit = HEX.value[end[in ? -1 - static_cast<long>(k) : -1]];
    v |= (digit & (0u - in)) << (4 * k);
  }
  return v;
}

// The whole of `text` as an IPv6 address without an IPv4 ending, decided
// from where its colons are: eight fields of 1 to 4 digits, or one "::"
// with at most seven such fields around it. What this accepts the group
// reader accepts with the same value; anything else (an IPv4 ending, or
// text that is no address) goes to the group reader, which decides.
VORN_INLINE bool whole_ipv6_plain(vesh::str text, Ipv6Addr& out) {
  usize len = text.len();
  // The longest such text: eight fields of four digits.
  if (len < 2 || len > 39) return false;
  const u8* t = text.as_ptr();
  Classes c = classify(t, len);
  vesh::u64 all = (vesh::u64{1} << len) - 1;
  if ((c.colons | c.hex) != all) return false;
  // No run of five digits.
  vesh::u64 h = c.hex;
  if ((h & (h >> 1) & (h >> 2) & (h >> 3) & (h >> 4)) != 0) return false;
  vesh::u64 pairs = c.colons & (c.colons >> 1);
  std::array<u16, 8> s{};
  if (pairs == 0) {
    // Eight fields: seven single colons, none at either end.
    if (count_ones(c.colons) != 7 || (c.colons & 1) != 0 || (c.colons >> (len - 1)) != 0) return false;
    vesh::u64 left = c.colons;
    u32 start = 0;
    for (int i = 0; i < 8; ++i) {
      u32 end = left != 0 ? static_cast<u32>(__builtin_ctzll(left)) : static_cast<u32>(len);
      left &= left - 1;
      s[i] = static_cast<u16>(field_value(t + end, end - start));
      start = end + 1;
    }
    out = Ipv6Addr(s);
    return true;
  }
  // One "::" and no other pair of colons (":::" makes two pairs).
  if ((pairs & (pairs - 1)) != 0) return false;
  u32 k = static_cast<u32>(__builtin_ctzll(pairs));
  // A single colon may not start or end the text.
  if ((c.colons & 1) != 0 && k != 0) return false;
  if ((c.colons >> (len - 1)) != 0 && k + 2 != len) return false;
  vesh::u64 head_colons = c.colons & ((vesh::u64{1} << k) - 1);
  vesh::u64 tail_colons = c.colons >> (k + 2);
  u32 head = k == 0 ? 0 : count_ones(head_colons) + 1;
  u32 tail = k + 2 == len ? 0 : count_ones(tail_colons) + 1;
  if (head + tail > 7) return false;
  u32 start = 0;
  for (u32 i = 0; i < head; ++i) {
    u32 end = head_colons != 0 ? static_cast<u32>(__builtin_ctzll(head_colons)) : k;
    head_colons &= head_colons - 1;
    s[i] = static_cast<u16>(field_value(t + end, end - start));
    start = end + 1;
  }
  start = k + 2;
  for (u32 i = 0; i < tail; ++i) {
    u32 end = tail_colons != 0 ? static_cast<u32>(__builtin_ctzll(tail_colons)) + k + 2 : static_cast<u32>(len);
    tail_colons &= tail_colons - 1;
    s[8 - tail + i] = static_cast<u16>(field_value(t + end, end - start));
    start = end + 1;
  }
  out = Ipv6Addr(s);
  return true;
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
  vesh::u32 bits;
  if (parser::whole_ipv4(s, bits)) return vesh::Ok(Ipv4Addr(bits));
  return vesh::Err(AddrParseError{});
}

vesh::Result<Ipv6Addr, AddrParseError> Ipv6Addr::from_str(vesh::str s) {
  Ipv6Addr plain;
  if (parser::whole_ipv6_plain(s, plain)) return vesh::Ok(plain);
  return parser::parse_with<Ipv6Addr>(s, [](Parser& p, Ipv6Addr& out) { return p.read_ipv6_addr(out); });
}

vesh::Result<IpAddr, AddrParseError> IpAddr::from_str(vesh::str s) {
  // A text that is a whole IPv4 address is one here too; any other text
  // takes the two alternatives in order.
  vesh::u32 bits;
  if (parser::whole_ipv4(s, bits)) return vesh::Ok(IpAddr(Ipv4Addr(bits)));
  Ipv6Addr plain;
  if (parser::whole_ipv6_plain(s, plain)) return vesh::Ok(IpAddr(plain));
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
