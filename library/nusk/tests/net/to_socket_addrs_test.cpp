// The conversion of addresses, text and host names into socket addresses,
// and the resolver beneath it, with "localhost" and numeric hosts only.
#include "nusk/net/to_socket_addrs.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "nusk/sys_common/net/lookup_host.hpp"
#include "render.hpp"

using namespace vesh::literals;
using nusk::io::ErrorKind;
using nusk::net::IpAddr;
using nusk::net::Ipv4Addr;
using nusk::net::Ipv6Addr;
using nusk::net::SocketAddr;
using nusk::net::SocketAddrs;
using nusk::net::SocketAddrV4;
using nusk::net::SocketAddrV6;
using nusk::net::to_socket_addrs;
using nusk::sys_common::net::LookupHost;
using test_support::render;

namespace {

// Collects the whole conversion by calling next() until it gives None, so a test can compare
// content and order in one step. The source must convert, as the result is unwrapped here; failing
// sources go through error_of.
template <class T>
std::vector<SocketAddr> all(const T& source) {
  std::vector<SocketAddr> out;
  auto addrs = to_socket_addrs(source).unwrap();
  while (vesh::Option<SocketAddr> a = addrs.next()) out.push_back(*a);
  return out;
}

// Outside the templates below: clang++ does not instantiate a format
// literal inside a function template.
std::string describe(const nusk::io::Error& e) { return render("{:?} {}"_f, e.kind(), e); }

// Success becomes the text "no error", so a source that converts against expectation shows up as
// an ordinary string mismatch. The Result is moved because unwrap_err takes the error out of it.
template <class T>
std::string error_of(const T& source) {
  auto r = to_socket_addrs(source);
  if (r.is_ok()) return "no error";
  return describe(std::move(r).unwrap_err());
}

SocketAddr sa(const char* text) { return SocketAddr::from_str(text).unwrap(); }

// A source of one's own: every port of a range on the loopback address.
struct PortRange {
  // Both ends are inclusive: {7, 9} stands for ports 7, 8 and 9.
  vesh::u16 first, last;
  struct Iter {
    vesh::u16 next_port, last;
    // The bound is tested before the port is used and advanced, so a range whose first lies above
    // its last gives nothing at all.
    vesh::Option<SocketAddr> next() {
      if (next_port > last) return vesh::None;
      return SocketAddr(IpAddr(Ipv4Addr::LOCALHOST), next_port++);
    }
  };
  // The free to_socket_addrs accepts this type through this member. The iterator it returns needs
  // no more than a next() that yields Option<SocketAddr>.
  nusk::io::Result<Iter> to_socket_addrs() const { return vesh::Ok(Iter{first, last}); }
};

}  // namespace

TEST(ToSocketAddrs, AddressesAndPairsGiveOneAddress) {
  using V = std::vector<SocketAddr>;
  EXPECT_EQ(all(sa("1.2.3.4:5")), V{sa("1.2.3.4:5")});
  EXPECT_EQ(all(SocketAddrV4(Ipv4Addr(1, 2, 3, 4), 5)), V{sa("1.2.3.4:5")});
  // The last two arguments must survive the conversion too, so the expected value is built from
  // the same four instead of being parsed from text.
  EXPECT_EQ(all(SocketAddrV6(Ipv6Addr::LOCALHOST, 5, 1, 2)), V{SocketAddr(SocketAddrV6(Ipv6Addr::LOCALHOST, 5, 1, 2))});
  EXPECT_EQ(all(std::pair(IpAddr(Ipv6Addr::LOCALHOST), 80)), V{sa("[::1]:80")});
  EXPECT_EQ(all(std::pair(Ipv4Addr::LOCALHOST, vesh::u16{80})), V{sa("127.0.0.1:80")});
  // A port may come in any of several integer types, and its value is checked before it is
  // narrowed to 16 bits. 65535 is the largest that passes; cut down unchecked, 65536 would turn
  // into port 0 and -1 into port 65535.
  EXPECT_EQ(all(std::pair(Ipv6Addr::LOCALHOST, 65535L)), V{sa("[::1]:65535")});
  EXPECT_EQ(error_of(std::pair(Ipv4Addr::LOCALHOST, 65536)), "InvalidInput invalid port value");
  EXPECT_EQ(error_of(std::pair(Ipv4Addr::LOCALHOST, -1)), "InvalidInput invalid port value");

  // Ranges of addresses, in order.
  std::vector<SocketAddr> list{sa("1.1.1.1:1"), sa("[::2]:2"), sa("3.3.3.3:3")};
  EXPECT_EQ(all(list), list);
  std::array<SocketAddr, 2> arr{sa("1.1.1.1:1"), sa("[::2]:2")};
  EXPECT_EQ(all(arr), V(arr.begin(), arr.end()));
  // The slice covers one of the three elements, so the conversion must stop at the slice's length
  // and not at the end of the vector.
  EXPECT_EQ(all(vesh::Slice<const SocketAddr>(list.data(), 1)), V{list[0]});
  // An empty source is a success without addresses, not an error. A caller that needs an address
  // has to notice this itself.
  EXPECT_TRUE(all(std::vector<SocketAddr>()).empty());

  // The parentheses around V{...} keep the commas in the braces from splitting the macro's
  // arguments.
  EXPECT_EQ(all(PortRange{7, 9}), (V{sa("127.0.0.1:7"), sa("127.0.0.1:8"), sa("127.0.0.1:9")}));
}

TEST(ToSocketAddrs, TextIsAnAddressOrAHostAndPort) {
  using V = std::vector<SocketAddr>;
  EXPECT_EQ(all("[::1]:8080"), V{sa("[::1]:8080")});
  EXPECT_EQ(all(std::string("127.0.0.1:80")), V{sa("127.0.0.1:80")});
  EXPECT_EQ(all(std::string_view("127.0.0.1:80")), V{sa("127.0.0.1:80")});
  // Not a socket address, so resolved: split at the last colon, host ::1.
  EXPECT_EQ(all("::1:80"), V{sa("[::1]:80")});
  // A host beside a port: numeric hosts are parsed, not resolved.
  EXPECT_EQ(all(std::pair("::1", 80)), V{sa("[::1]:80")});
  EXPECT_EQ(all(std::pair(std::string("10.0.0.1"), 80)), V{sa("10.0.0.1:80")});

  // What "localhost" resolves to, and in which order, depends on the machine, so only properties
  // are checked. This loop would also pass on an empty list, hence the separate check for
  // emptiness after it.
  for (const SocketAddr& a : all("localhost:80")) {
    EXPECT_TRUE(a.ip().is_loopback()) << render("{}"_f, a);
    EXPECT_EQ(a.port(), 80);
  }
  EXPECT_FALSE(all("localhost:80").empty());
  EXPECT_EQ(all(std::pair("localhost", 443)).front().port(), 443);
  EXPECT_EQ(all("localhost:+80").front().port(), 80);  // the integer parser's optional sign

  struct Case {
    const char* text;
    const char* error;
  };
  // Without a colon the text is refused as an address; with one, the part after it must be a whole
  // number from 0 to 65535, and an empty part, a lone sign or a leading space fails.
  const Case cases[] = {
      {"localhost", "InvalidInput invalid socket address"},
      {"", "InvalidInput invalid socket address"},
      {"localhost:http", "InvalidInput invalid port value"},
      {"localhost:", "InvalidInput invalid port value"},
      {"localhost:65536", "InvalidInput invalid port value"},
      {"localhost:-1", "InvalidInput invalid port value"},
      {"localhost:+", "InvalidInput invalid port value"},
      {"localhost: 80", "InvalidInput invalid port value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(error_of(c.text), c.error);
  }
  // The explicit lengths keep the NUL inside the string: 5 + 1 + 4 + 3 is 13 bytes here and 5 + 1
  // + 4 is 10 below. Built from the bare literal, the string would end after "local".
  EXPECT_EQ(error_of(std::string("local\0host:80", 13)), "InvalidInput data provided contains a nul byte");
  EXPECT_EQ(error_of(std::pair(std::string("local\0host", 10), 80)), "InvalidInput data provided contains a nul byte");
  // The byte 0xff cannot occur in UTF-8, so the text is refused as a whole although a valid port
  // follows the colon.
  EXPECT_EQ(error_of(std::string("\xff:80")), "InvalidInput invalid socket address");
}

TEST(ToSocketAddrs, SocketAddrsIsARange) {
  SocketAddrs one(sa("1.2.3.4:5"));
  EXPECT_EQ(one.len(), 1u);
  int n = 0;
  for (SocketAddr a : one) {
    EXPECT_EQ(a, sa("1.2.3.4:5"));
    ++n;
  }
  EXPECT_EQ(n, 1);
  // The loop advances the object itself and not a copy, so the range is used up afterwards.
  EXPECT_TRUE(one.is_empty());
  // A moved list keeps its place.
  pilv::Vec<SocketAddr> list;
  list.push(sa("1.1.1.1:1"));
  list.push(sa("2.2.2.2:2"));
  SocketAddrs many(std::move(list));
  EXPECT_EQ(many.next(), vesh::Some(sa("1.1.1.1:1")));
  SocketAddrs moved = std::move(many);
  EXPECT_EQ(moved.next(), vesh::Some(sa("2.2.2.2:2")));
  EXPECT_EQ(moved.next(), vesh::None);
}

TEST(LookupHost, GivesPortZeroAndKeepsThePortToApply) {
  LookupHost found = LookupHost::try_from("localhost", 1234).unwrap();
  EXPECT_EQ(found.port(), 1234);
  int count = 0;
  while (vesh::Option<SocketAddr> a = found.next()) {
    // The resolved addresses carry port 0; the wanted port is kept beside them in port(), and
    // whoever uses the addresses has to put it in.
    EXPECT_EQ(a->port(), 0);
    EXPECT_TRUE(a->ip().is_loopback());
    ++count;
  }
  EXPECT_GT(count, 0);
  // Asking again after the end gives None again.
  EXPECT_EQ(found.next(), vesh::None);
  LookupHost numeric = LookupHost::try_from("127.0.0.1:9").unwrap();
  EXPECT_EQ(numeric.port(), 9);
  EXPECT_EQ(numeric.next(), vesh::Some(sa("127.0.0.1:0")));
  // The port travels with the move, even though the only address has already been taken.
  LookupHost moved = std::move(numeric);
  EXPECT_EQ(moved.port(), 9);
}
