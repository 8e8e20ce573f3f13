// The address values: predicates at the edges of their ranges, the
// conversions, the C layout, equality, order and hashing.
#include "nusk/net/ip_addr.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <array>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "nusk/net/socket_addr.hpp"
#include "render.hpp"

using namespace vesh::literals;
using nusk::net::IpAddr;
using nusk::net::Ipv4Addr;
using nusk::net::Ipv6Addr;
using nusk::net::Ipv6MulticastScope;
using nusk::net::SocketAddr;
using nusk::net::SocketAddrV4;
using nusk::net::SocketAddrV6;
using test_support::render;

namespace {

// Takes for granted that the text parses, since the result is unwrapped unchecked. The tables
// below rely on this, so each literal in them must be a well-formed IPv4 address.
Ipv4Addr v4(const char* text) { return Ipv4Addr::from_str(text).unwrap(); }
Ipv6Addr v6(const char* text) { return Ipv6Addr::from_str(text).unwrap(); }

// The predicates that hold, as letters, in the order of the table below.
std::string ipv4_flags(const Ipv4Addr& a) {
  std::string s;
  s += a.is_unspecified() ? 'u' : '.';
  s += a.is_loopback() ? 'l' : '.';
  s += a.is_private() ? 'p' : '.';
  s += a.is_link_local() ? 'k' : '.';
  s += a.is_shared() ? 's' : '.';
  s += a.is_ietf_protocol_assignment() ? 'i' : '.';
  s += a.is_benchmarking() ? 'b' : '.';
  s += a.is_reserved() ? 'r' : '.';
  s += a.is_multicast() ? 'm' : '.';
  // Capital because the small letter already stands for benchmarking in this string.
  s += a.is_broadcast() ? 'B' : '.';
  s += a.is_documentation() ? 'd' : '.';
  s += a.is_global() ? 'g' : '.';
  return s;
}

std::string ipv6_flags(const Ipv6Addr& a) {
  // The same scheme with ten places. Two letters come in both cases: k is the wide link-local
  // range and K the strict one, G is unicast global and g global of either kind. An address can
  // therefore show one of a pair without the other.
  std::string s;
  s += a.is_unspecified() ? 'u' : '.';
  s += a.is_loopback() ? 'l' : '.';
  s += a.is_multicast() ? 'm' : '.';
  s += a.is_unique_local() ? 'q' : '.';
  s += a.is_unicast_link_local() ? 'k' : '.';
  s += a.is_unicast_link_local_strict() ? 'K' : '.';
  s += a.is_unicast_site_local() ? 's' : '.';
  s += a.is_documentation() ? 'd' : '.';
  s += a.is_unicast_global() ? 'G' : '.';
  s += a.is_global() ? 'g' : '.';
  return s;
}

}  // namespace

TEST(Ipv4Addr, PredicatesHoldExactlyOnTheirRanges) {
  struct Case {
    const char* addr;
    const char* flags;  // u l p k s i b r m B d g
  };
  const Case cases[] = {
      {"0.0.0.0", "u..........."},
      {"0.1.2.3", "............"},  // first octet 0: not global
      {"1.0.0.0", "...........g"},
      {"8.8.8.8", "...........g"},
      {"9.255.255.255", "...........g"},
      {"10.0.0.0", "..p........."},
      {"10.255.255.255", "..p........."},
      {"11.0.0.0", "...........g"},
      {"100.63.255.255", "...........g"},
      {"100.64.0.0", "....s......."},
      {"100.127.255.255", "....s......."},
      {"100.128.0.0", "...........g"},
      {"126.255.255.255", "...........g"},
      {"127.0.0.0", ".l.........."},
      {"127.255.255.255", ".l.........."},
      {"128.0.0.0", "...........g"},
      {"169.253.255.255", "...........g"},
      {"169.254.0.0", "...k........"},
      {"169.254.255.255", "...k........"},
      {"169.255.0.0", "...........g"},
      {"172.15.255.255", "...........g"},
      {"172.16.0.0", "..p........."},
      {"172.31.255.255", "..p........."},
      {"172.32.0.0", "...........g"},
      {"192.0.0.0", ".....i......"},
      {"192.0.0.8", ".....i......"},
      {"192.0.0.9", ".....i.....g"},   // globally routed inside the assignment block
      {"192.0.0.10", ".....i.....g"},
      {"192.0.0.11", ".....i......"},
      {"192.0.0.255", ".....i......"},
      {"192.0.1.0", "...........g"},
      {"192.0.2.0", "..........d."},
      {"192.0.2.255", "..........d."},
      {"192.0.3.0", "...........g"},
      {"192.167.255.255", "...........g"},
      {"192.168.0.0", "..p........."},
      {"192.168.255.255", "..p........."},
      {"192.169.0.0", "...........g"},
      {"198.17.255.255", "...........g"},
      {"198.18.0.0", "......b....."},
      {"198.19.255.255", "......b....."},
      {"198.20.0.0", "...........g"},
      {"198.51.99.255", "...........g"},
      {"198.51.100.0", "..........d."},
      {"198.51.100.255", "..........d."},
      {"203.0.112.255", "...........g"},
      {"203.0.113.7", "..........d."},
      {"203.0.114.0", "...........g"},
      {"223.255.255.255", "...........g"},
      {"224.0.0.0", "........m..g"},  // multicast does not count against global
      {"239.255.255.255", "........m..g"},
      {"240.0.0.0", ".......r...."},
      {"255.255.255.254", ".......r...."},
      {"255.255.255.255", ".........B.."},  // the broadcast address is not reserved
  };
  for (const Case& c : cases) {
    // All rows share one expectation, so the trace is what names the failing address. A failed row
    // does not stop the ones after it.
    SCOPED_TRACE(c.addr);
    EXPECT_EQ(ipv4_flags(v4(c.addr)), c.flags);
  }
}

// Works as the IPv4 table does, with both sides of each border. Link-local runs from fe80:: to
// febf:ffff::, and its neighbours fe7f:ffff:: and fec0:: must lose the k. The multicast rows tell
// the two global letters apart: ff0e::1 has g but not G, and ff05::1 has neither.
TEST(Ipv6Addr, PredicatesHoldExactlyOnTheirRanges) {
  struct Case {
    const char* addr;
    const char* flags;  // u l m q k K s d G g
  };
  // The strict link-local form wants the first 64 bits to be fe80 followed by zeros.
  // fe80::1:0:0:0:1 expands to fe80:0:0:1:0:0:0:1, whose fourth segment is 1, so it keeps k and
  // loses K.
  const Case cases[] = {
      {"::", "u........."},
      {"::1", ".l........"},
      {"::2", "........Gg"},
      {"2001:db7:ffff::", "........Gg"},
      {"2001:db8::", ".......d.."},
      {"2001:db8:ffff:ffff:ffff:ffff:ffff:ffff", ".......d.."},
      {"2001:db9::", "........Gg"},
      {"fbff:ffff::", "........Gg"},
      {"fc00::", "...q......"},
      {"fdff:ffff::1", "...q......"},
      {"fe00::", "........Gg"},
      {"fe7f:ffff::", "........Gg"},
      {"fe80::", "....kK...."},
      {"fe80::1:0:0:0:1", "....k....."},  // /10 but not /64
      {"fe80:0:0:1::", "....k....."},
      {"febf:ffff::", "....k....."},
      {"fec0::", "......s.Gg"},  // site-local still counts as unicast global
      {"feff:ffff::", "......s.Gg"},
      {"ff00::", "..m......."},
      {"ff0e::1", "..m......g"},
      {"ff05::1", "..m......."},
      {"ff06::1", "..m......."},
      {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", "..m......."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.addr);
    EXPECT_EQ(ipv6_flags(v6(c.addr)), c.flags);
  }
}

// The scope is the lowest four bits of the first segment, read only when the top byte is ff.
// 0xff1e ends in e and is Global although its flag bits are set, whereas 0xfe0e ends in e too but
// has no scope. Values without a name, such as 6 or 9, give None and not a neighbouring scope.
TEST(Ipv6Addr, MulticastScopeFromTheLowBitsOfTheFirstSegment) {
  struct Case {
    vesh::u16 first;
    vesh::Option<Ipv6MulticastScope> scope;
  };
  const Case cases[] = {
      {0xff00, vesh::None},
      {0xff01, Ipv6MulticastScope::InterfaceLocal},
      {0xff02, Ipv6MulticastScope::LinkLocal},
      {0xff03, Ipv6MulticastScope::RealmLocal},
      {0xff04, Ipv6MulticastScope::AdminLocal},
      {0xff05, Ipv6MulticastScope::SiteLocal},
      {0xff06, vesh::None},
      {0xff07, vesh::None},
      {0xff08, Ipv6MulticastScope::OrganizationLocal},
      {0xff09, vesh::None},
      {0xff0e, Ipv6MulticastScope::Global},
      {0xff0f, vesh::None},
      {0xff1e, Ipv6MulticastScope::Global},  // flag bits above the scope do not matter
      {0xfe0e, vesh::None},                  // not multicast
  };
  for (const Case& c : cases) {
    // The trace prints the number in decimal, so a failure at 0xff0e is reported as 65294.
    SCOPED_TRACE(c.first);
    // Only the first segment varies. The remaining segments are fixed to those of ::1, so a
    // difference in the result can come from nowhere else.
    EXPECT_EQ(Ipv6Addr(c.first, 0, 0, 0, 0, 0, 0, 1).multicast_scope(), c.scope);
  }
  EXPECT_EQ(render("{:?}"_f, Ipv6MulticastScope::OrganizationLocal), "OrganizationLocal");
}

// Compares the wrapper with the address it holds, not with literals, which the two tables above
// supply. In each family the texts make every one of the five predicates true at least once and
// false at least once, so a wrapper that answered with a constant would fail.
TEST(IpAddr, PredicatesForwardToTheVariant) {
  const char* texts[] = {"0.0.0.0", "127.0.0.1", "8.8.8.8",   "224.0.0.1", "192.0.2.1", "::",
                         "::1",     "2001::1",   "ff0e::1",   "ff02::1",   "2001:db8::1"};
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    IpAddr a = IpAddr::from_str(t).unwrap();
    // An IpAddr holds one of the two families, so an empty v4() means v6() has a value, and the
    // other branch may dereference it unchecked.
    if (auto x = a.v4()) {
      EXPECT_EQ(a.is_unspecified(), x->is_unspecified());
      EXPECT_EQ(a.is_loopback(), x->is_loopback());
      EXPECT_EQ(a.is_global(), x->is_global());
      EXPECT_EQ(a.is_multicast(), x->is_multicast());
      EXPECT_EQ(a.is_documentation(), x->is_documentation());
    } else {
      Ipv6Addr y = *a.v6();
      EXPECT_EQ(a.is_unspecified(), y.is_unspecified());
      EXPECT_EQ(a.is_loopback(), y.is_loopback());
      EXPECT_EQ(a.is_global(), y.is_global());
      EXPECT_EQ(a.is_multicast(), y.is_multicast());
      EXPECT_EQ(a.is_documentation(), y.is_documentation());
    }
  }
}

TEST(Ipv4Addr, NumbersOctetsAndFamilyConversions) {
  // The address is constexpr so that the static_asserts below also prove these conversions usable
  // at compile time; a wrong one stops the build, not the test run.
  constexpr Ipv4Addr a(192, 0, 2, 33);
  // The first octet is the most significant: 192 is C0, 0 is 00, 2 is 02 and 33 is 21 in hex,
  // giving C0000221.
  static_assert(static_cast<vesh::u32>(a) == 0xC0000221u);
  static_assert(Ipv4Addr(0xC0000221u) == a);
  static_assert(a.octets() == std::array<vesh::u8, 4>{192, 0, 2, 33});
  static_assert(Ipv4Addr(std::array<vesh::u8, 4>{192, 0, 2, 33}) == a);
  // Both IPv6 forms keep the four octets in the last two segments, C000 and 0221. They differ in
  // the sixth segment alone, which is zero here and FFFF in the mapped form.
  EXPECT_EQ(a.to_ipv6_compatible(), Ipv6Addr(0, 0, 0, 0, 0, 0, 0xC000, 0x0221));
  EXPECT_EQ(a.to_ipv6_mapped(), Ipv6Addr(0, 0, 0, 0, 0, 0xFFFF, 0xC000, 0x0221));
  EXPECT_EQ(a.to_ipv6_mapped().to_ipv4_mapped(), vesh::Some(a));
  // The strict reading wants the FFFF marker, so the compatible form gives None even though its
  // low 32 bits hold the same address.
  EXPECT_EQ(a.to_ipv6_compatible().to_ipv4_mapped(), vesh::None);

  // The C structure holds the same bytes in network order.
  in_addr c = a.to_c();
  // s_addr is in network order, so it has to be turned to host order before it is compared with a
  // plain number; on a little-endian machine the raw values differ.
  EXPECT_EQ(ntohl(c.s_addr), 0xC0000221u);
  EXPECT_EQ(Ipv4Addr(c), a);
}

TEST(Ipv6Addr, SegmentsOctetsNumbersAndTheIpv4Forms) {
  constexpr Ipv6Addr a(0x2001, 0xdb8, 0, 0, 0, 0xff00, 0x42, 0x8329);
  static_assert(a.segments() == std::array<vesh::u16, 8>{0x2001, 0xdb8, 0, 0, 0, 0xff00, 0x42, 0x8329});
  // Each segment is split high byte first: 0x2001 becomes octets 0x20 and 0x01, and the last octet
  // is 0x29, the low byte of 0x8329.
  static_assert(a.octets()[0] == 0x20 && a.octets()[1] == 0x01 && a.octets()[15] == 0x29);
  // C++ has no 128-bit literal, so the expected number is joined from two halves. The upper one
  // holds segments 2001, 0db8, 0, 0 and the lower one 0, ff00, 0042, 8329.
  static_assert(static_cast<vesh::u128>(a) == ((vesh::u128{0x20010db800000000u} << 64) | 0x0000ff0000428329u));
  static_assert(Ipv6Addr(static_cast<vesh::u128>(a)) == a);
  static_assert(Ipv6Addr(a.octets()) == a);
  static_assert(Ipv6Addr(a.segments()) == a);

  struct Case {
    const char* addr;
    const char* to_ipv4;  // nullptr: none
    const char* mapped;
  };
  const Case cases[] = {
      {"::", "0.0.0.0", nullptr},
      {"::1", "0.0.0.1", nullptr},
      {"::192.0.2.1", "192.0.2.1", nullptr},
      {"::ffff:192.0.2.1", "192.0.2.1", "192.0.2.1"},
      {"::fffe:192.0.2.1", nullptr, nullptr},
      {"::1:ffff:192.0.2.1", nullptr, nullptr},   // a bit set in the first 80
      {"1::ffff:192.0.2.1", nullptr, nullptr},
      {"2001:db8::1", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.addr);
    Ipv6Addr x = v6(c.addr);
    // One arm is spelled as an Option so that the conditional has a common type; a bare Ipv4Addr
    // and None would not share one.
    EXPECT_EQ(x.to_ipv4(), c.to_ipv4 ? vesh::Option<Ipv4Addr>(v4(c.to_ipv4)) : vesh::None);
    EXPECT_EQ(x.to_ipv4_mapped(), c.mapped ? vesh::Option<Ipv4Addr>(v4(c.mapped)) : vesh::None);
  }

  in6_addr c = a.to_c();
  // Both sides are sixteen plain bytes in network order, so they can be compared without any byte
  // swapping.
  EXPECT_EQ(std::memcmp(&c, a.octets().data(), 16), 0);
  EXPECT_EQ(Ipv6Addr(c), a);
}

TEST(IpAddr, ConstructionOrderAndComparisonWithBareAddresses) {
  // The constructors must stay implicit for these three lines to compile. The element type and
  // length of the array choose the form: four octets, sixteen octets or eight segments.
  IpAddr four = std::array<vesh::u8, 4>{10, 0, 0, 1};
  IpAddr sixteen = std::array<vesh::u8, 16>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  IpAddr segments = std::array<vesh::u16, 8>{0, 0, 0, 0, 0, 0, 0, 1};
  EXPECT_TRUE(four.is_ipv4() && !four.is_ipv6());
  // Both spell ::1, once as octets ending in 1 and once as segments ending in 1, and must give the
  // same value.
  EXPECT_EQ(sixteen, segments);
  EXPECT_EQ(four.v4(), vesh::Some(Ipv4Addr(10, 0, 0, 1)));
  EXPECT_EQ(four.v6(), vesh::None);

  // Every V4 address orders before every V6 one, whatever the bits.
  EXPECT_LT(IpAddr(Ipv4Addr::BROADCAST), IpAddr(Ipv6Addr::UNSPECIFIED));
  EXPECT_LT(IpAddr(Ipv4Addr(1, 2, 3, 4)), IpAddr(Ipv4Addr(1, 2, 3, 5)));
  EXPECT_LT(IpAddr(v6("::1")), IpAddr(v6("::2")));
  EXPECT_LT(v4("255.0.0.0"), v4("255.0.0.1"));
  // The last segment is larger on the left, ffff against 0, but the first one, 1 against 2, has
  // already decided.
  EXPECT_LT(v6("1::ffff"), v6("2::"));  // segment by segment from the first
  // The same rule with a bare address on either side.
  EXPECT_TRUE(four == Ipv4Addr(10, 0, 0, 1));
  EXPECT_TRUE(Ipv4Addr(10, 0, 0, 1) == four);
  // Addresses of different families can be compared, and are simply unequal.
  EXPECT_TRUE(four != Ipv6Addr::LOCALHOST);
  EXPECT_TRUE(Ipv6Addr::UNSPECIFIED > four);
  EXPECT_TRUE(four < Ipv6Addr::UNSPECIFIED);
  EXPECT_TRUE(sixteen > Ipv4Addr::BROADCAST);
}

TEST(SocketAddr, LaidOutAsTheCStructures) {
  SocketAddrV4 a(Ipv4Addr(192, 0, 2, 1), 8080);
  // Reads the object's own storage through the C type, which is what a system call given this
  // pointer and sockaddr_len() would do. The port and address must therefore already lie there in
  // network order.
  const sockaddr_in* in = reinterpret_cast<const sockaddr_in*>(a.as_sockaddr());
  EXPECT_EQ(in->sin_family, AF_INET);
  EXPECT_EQ(in->sin_port, htons(8080));
  EXPECT_EQ(in->sin_addr.s_addr, htonl(0xC0000201u));
  // The size of sockaddr_in: 2 bytes of family, 2 of port, 4 of address and 8 of padding. The IPv6
  // structure below has 2, 2, 4 of flow information, 16 of address and 4 of scope, which makes 28.
  EXPECT_EQ(a.sockaddr_len(), 16u);
  EXPECT_EQ(SocketAddrV4(*in), a);

  SocketAddrV6 b(v6("2001:db8::7"), 443, 0x12345, 3);
  const sockaddr_in6* in6 = reinterpret_cast<const sockaddr_in6*>(b.as_sockaddr());
  EXPECT_EQ(in6->sin6_family, AF_INET6);
  EXPECT_EQ(in6->sin6_port, htons(443));
  EXPECT_EQ(in6->sin6_flowinfo, 0x12345u);  // stored as given
  EXPECT_EQ(in6->sin6_scope_id, 3u);
  EXPECT_EQ(std::memcmp(&in6->sin6_addr, v6("2001:db8::7").octets().data(), 16), 0);
  EXPECT_EQ(b.sockaddr_len(), 28u);
  EXPECT_EQ(SocketAddrV6(*in6), b);

  SocketAddr c = a;
  // All 16 bytes are compared, so the padding after the address has to agree as well as the
  // fields.
  EXPECT_EQ(std::memcmp(c.as_sockaddr(), a.as_sockaddr(), 16), 0);
  // The length follows the variant held, not the size of the wrapper, which has room for either.
  EXPECT_EQ(c.sockaddr_len(), 16u);
  EXPECT_EQ(SocketAddr(b).sockaddr_len(), 28u);
}

TEST(SocketAddr, AccessorsAndTheVariantFollowingTheAddress) {
  SocketAddr a(IpAddr(Ipv4Addr::LOCALHOST), 80);
  EXPECT_TRUE(a.is_ipv4());
  a.set_port(8080);
  // Setting an address of the other family switches the variant. The port set just before must
  // survive the switch, while the flow information and scope, which V4 does not have, start at
  // zero.
  a.set_ip(Ipv6Addr::LOCALHOST);
  EXPECT_TRUE(a.is_ipv6());
  EXPECT_EQ(a.port(), 8080);
  EXPECT_EQ(a.ip(), IpAddr(Ipv6Addr::LOCALHOST));
  EXPECT_EQ(a.v6()->flowinfo(), 0u);
  EXPECT_EQ(a.v6()->scope_id(), 0u);
  a.set_ip(Ipv4Addr(10, 1, 2, 3));
  // Coming back to V4 leaves no trace of the V6 stage: the value equals one built directly with
  // the same address and port.
  EXPECT_EQ(a, SocketAddr(SocketAddrV4(Ipv4Addr(10, 1, 2, 3), 8080)));

  SocketAddrV6 b(Ipv6Addr::LOCALHOST, 1, 0, 0);
  // Every setter gets a value of its own and the address is set last, so one that overwrote
  // another field would show in the rendered line.
  b.set_flowinfo(7);
  b.set_scope_id(9);
  b.set_port(2);
  b.set_ip(v6("fe80::1"));
  EXPECT_EQ(render("{} {} {} {}"_f, b.ip(), b.port(), b.flowinfo(), b.scope_id()), "fe80::1 2 7 9");
}

TEST(SocketAddr, EqualityAndOrderOfEachVariant) {
  SocketAddrV4 a(Ipv4Addr(10, 0, 0, 1), 9000);
  EXPECT_LT(a, SocketAddrV4(Ipv4Addr(10, 0, 0, 2), 1));       // address first
  EXPECT_LT(a, SocketAddrV4(Ipv4Addr(10, 0, 0, 1), 9001));    // then port
  // In memory, network order makes 255 the bytes 00 FF and 256 the bytes 01 00. Read as
  // little-endian numbers those are 65280 and 1, which would order the ports the wrong way round.
  EXPECT_LT(SocketAddrV4(Ipv4Addr(10, 0, 0, 1), 255), SocketAddrV4(Ipv4Addr(10, 0, 0, 1), 256));  // host order

  SocketAddrV6 b(Ipv6Addr::LOCALHOST, 80, 0, 0);
  SocketAddrV6 other_scope(Ipv6Addr::LOCALHOST, 80, 0, 5);
  SocketAddrV6 other_flow(Ipv6Addr::LOCALHOST, 80, 5, 0);
  // Equality looks at scope and flow information but the order does not, so a != b does not imply
  // that one is less. An ordered set would keep one of these two, a hashed set keeps both.
  EXPECT_NE(b, other_scope);
  EXPECT_NE(b, other_flow);
  // Equivalent in the order, which looks at address and port alone.
  EXPECT_TRUE(std::is_eq(b <=> other_scope));
  EXPECT_TRUE(std::is_eq(b <=> other_flow));
  EXPECT_LT(b, SocketAddrV6(Ipv6Addr::LOCALHOST, 81, 0, 0));
  EXPECT_LT(b, SocketAddrV6(v6("::2"), 1, 0, 0));

  // The largest V4 value, in address and port alike, is still less than a default V6 one.
  EXPECT_LT(SocketAddr(SocketAddrV4(Ipv4Addr::BROADCAST, 65535)), SocketAddr(SocketAddrV6()));
  EXPECT_NE(SocketAddr(SocketAddrV4()), SocketAddr(SocketAddrV6()));
}

TEST(AddressHash, EqualValuesKeyTheSameEntry) {
  // The key is parsed from text and looked up by a value built from octets, so equal addresses
  // have to hash alike however they were made. at() throws when the entry is not found.
  std::unordered_map<Ipv4Addr, int> by_v4{{v4("10.0.0.1"), 1}};
  EXPECT_EQ(by_v4.at(Ipv4Addr(10, 0, 0, 1)), 1);
  std::unordered_map<Ipv6Addr, int> by_v6{{v6("::1"), 2}};
  EXPECT_EQ(by_v6.at(Ipv6Addr::LOCALHOST), 2);
  std::unordered_set<IpAddr> ips{IpAddr(Ipv4Addr::LOCALHOST), IpAddr(Ipv6Addr::LOCALHOST)};
  EXPECT_EQ(ips.size(), 2u);
  EXPECT_EQ(ips.count(IpAddr(v4("127.0.0.1"))), 1u);

  std::unordered_set<SocketAddr> seen;
  for (int port = 0; port < 100; ++port) {
    seen.insert(SocketAddr(IpAddr(Ipv4Addr::LOCALHOST), static_cast<vesh::u16>(port)));
    seen.insert(SocketAddr(IpAddr(Ipv6Addr::LOCALHOST), static_cast<vesh::u16>(port)));
  }
  // 100 ports in each of two families. The sets compare by equality after hashing, so this shows
  // that no two values were merged, not that their hashes differ.
  EXPECT_EQ(seen.size(), 200u);
  EXPECT_EQ(seen.count(SocketAddr::from_str("[::1]:42").unwrap()), 1u);
  std::unordered_set<SocketAddrV4> v4s{SocketAddrV4(Ipv4Addr::LOCALHOST, 1)};
  EXPECT_EQ(v4s.count(SocketAddrV4::from_str("127.0.0.1:1").unwrap()), 1u);
  // Values that differ only in scope are unequal, and both stay in a set.
  std::unordered_set<SocketAddrV6> v6s{SocketAddrV6(Ipv6Addr::LOCALHOST, 1, 0, 0),
                                       SocketAddrV6(Ipv6Addr::LOCALHOST, 1, 0, 2)};
  EXPECT_EQ(v6s.size(), 2u);
}
