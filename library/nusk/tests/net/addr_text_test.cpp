// The text forms of addresses and the parser: the rules at their edges,
// padding through the formatter, and agreement with the C library's
// inet_ntop and inet_pton on random and crafted input (where the two
// grammars differ, the difference is asserted).
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "nusk/io/error.hpp"
#include "nusk/net/ip_addr.hpp"
#include "nusk/net/socket_addr.hpp"
#include "render.hpp"

using namespace vesh::literals;
using nusk::net::AddrParseError;
using nusk::net::IpAddr;
using nusk::net::Ipv4Addr;
using nusk::net::Ipv6Addr;
using nusk::net::SocketAddr;
using nusk::net::SocketAddrV4;
using nusk::net::SocketAddrV6;
using test_support::render;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || !defined(__OPTIMIZE__)
constexpr int RANDOM_CASES = 20000;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr int RANDOM_CASES = 20000;
#else
constexpr int RANDOM_CASES = 300000;
#endif
#else
constexpr int RANDOM_CASES = 300000;
#endif

std::string ntop4(const Ipv4Addr& a) {
  char buf[INET_ADDRSTRLEN];
  in_addr c = a.to_c();
  return inet_ntop(AF_INET, &c, buf, sizeof buf);
}

std::string ntop6(const Ipv6Addr& a) {
  char buf[INET6_ADDRSTRLEN];
  in6_addr c = a.to_c();
  return inet_ntop(AF_INET6, &c, buf, sizeof buf);
}

// The same text with leading zeros taken off every dotted-decimal octet:
// the one way in which the library's grammar is wider than inet_pton's.
std::string without_octet_zeros(const std::string& text) {
  std::string::size_type start = text.rfind(':');
  start = start == std::string::npos ? 0 : start + 1;
  if (text.find('.', start) == std::string::npos) return text;
  std::string out = text.substr(0, start);
  std::string::size_type i = start;
  while (i < text.size()) {
    std::string::size_type end = text.find('.', i);
    if (end == std::string::npos) end = text.size();
    std::string piece = text.substr(i, end - i);
    while (piece.size() > 1 && piece[0] == '0') piece.erase(0, 1);
    out += piece;
    if (end < text.size()) out += '.';
    i = end + 1;
  }
  return out;
}

// inet_pton accepts a subset of what the parser accepts; everything in the
// difference has zeros in front of an octet of its dotted ending.
void check_against_pton(const std::string& text) {
  SCOPED_TRACE(text);
  in_addr c4;
  bool pton4 = inet_pton(AF_INET, text.c_str(), &c4) == 1;
  auto ours4 = Ipv4Addr::from_str(vesh::str(text.data(), text.size()));
  if (pton4) {
    ASSERT_TRUE(ours4.is_ok());
    EXPECT_EQ(ours4.unwrap(), Ipv4Addr(c4));
  } else if (ours4.is_ok()) {
    std::string plain = without_octet_zeros(text);
    ASSERT_NE(plain, text);
    ASSERT_EQ(inet_pton(AF_INET, plain.c_str(), &c4), 1);
    EXPECT_EQ(ours4.unwrap(), Ipv4Addr(c4));
  }

  in6_addr c6;
  bool pton6 = inet_pton(AF_INET6, text.c_str(), &c6) == 1;
  auto ours6 = Ipv6Addr::from_str(vesh::str(text.data(), text.size()));
  if (pton6) {
    ASSERT_TRUE(ours6.is_ok());
    EXPECT_EQ(ours6.unwrap(), Ipv6Addr(c6));
  } else if (ours6.is_ok()) {
    std::string plain = without_octet_zeros(text);
    ASSERT_NE(plain, text);
    ASSERT_EQ(inet_pton(AF_INET6, plain.c_str(), &c6), 1);
    EXPECT_EQ(ours6.unwrap(), Ipv6Addr(c6));
  }

  // IpAddr is one or the other; the text form of what parsed parses back.
  auto ip = IpAddr::from_str(vesh::str(text.data(), text.size()));
  EXPECT_EQ(ip.is_ok(), ours4.is_ok() || ours6.is_ok());
  if (ip.is_ok()) {
    EXPECT_EQ(IpAddr::from_str(render("{}"_f, ip.unwrap()).c_str()).unwrap(), ip.unwrap());
  }
}

// Addresses whose segments are often zero or ffff, so that runs of zeros
// and the IPv4 forms come up often.
Ipv6Addr random_v6(std::mt19937& rng) {
  std::array<vesh::u16, 8> s{};
  unsigned shape = rng() % 4;
  for (int i = 0; i < 8; ++i) {
    unsigned pick = rng() % 8;
    s[i] = pick < 4 ? 0 : pick == 4 ? 0xffff : pick == 5 ? static_cast<vesh::u16>(rng() % 16)
                                                         : static_cast<vesh::u16>(rng());
  }
  if (shape == 0) {  // the first 80 bits zero: the IPv4 forms and their neighbours
    for (int i = 0; i < 5; ++i) s[i] = 0;
    s[5] = (rng() % 3 == 0) ? static_cast<vesh::u16>(rng()) : (rng() % 2 ? 0xffff : 0);
    if (rng() % 2 == 0) s[6] = 0;
  }
  return Ipv6Addr(s);
}

// Text that is often an address and often one change away from one.
std::string random_text(std::mt19937& rng) {
  std::string t;
  if (rng() % 2 == 0) {
    int octets = 3 + static_cast<int>(rng() % 3);
    for (int i = 0; i < octets; ++i) {
      if (i > 0) t += '.';
      int zeros = rng() % 6 == 0 ? static_cast<int>(rng() % 3) : 0;
      t += std::string(static_cast<std::size_t>(zeros), '0');
      t += std::to_string(rng() % 300);
    }
  } else {
    Ipv6Addr a = random_v6(rng);
    switch (rng() % 4) {
      case 0:
        t = ntop6(a);
        break;
      case 1: {  // full form, random case and leading zeros
        std::array<vesh::u16, 8> s = a.segments();
        for (int i = 0; i < 8; ++i) {
          if (i > 0) t += ':';
          char buf[8];
          std::snprintf(buf, sizeof buf, rng() % 2 ? "%x" : "%04X", s[i]);
          t += buf;
        }
        break;
      }
      case 2: {  // "::" at a random place, over a run that may be empty
        std::array<vesh::u16, 8> s = a.segments();
        int from = static_cast<int>(rng() % 9);
        int to = from + static_cast<int>(rng() % (9 - from));
        for (int i = 0; i < from; ++i) t += (i > 0 ? ":" : "") + render("{:x}"_f, s[i]);
        t += "::";
        for (int i = to; i < 8; ++i) t += (i > to ? ":" : "") + render("{:x}"_f, s[i]);
        break;
      }
      default: {  // an IPv4 ending
        std::string head = ntop6(a);
        std::string::size_type colon = head.rfind(':');
        t = head.substr(0, colon + 1) + std::to_string(rng() % 260) + "." + std::to_string(rng() % 256) + "." +
            (rng() % 5 == 0 ? "0" : "") + std::to_string(rng() % 256) + "." + std::to_string(rng() % 256);
        break;
      }
    }
  }
  static const char ALPHABET[] = "0123456789abcdefABCDEFx:.:.[]%";
  int edits = static_cast<int>(rng() % 3);
  for (int e = 0; e < edits && !t.empty(); ++e) {
    std::size_t at = rng() % (t.size() + 1);
    char c = ALPHABET[rng() % (sizeof ALPHABET - 1)];
    switch (rng() % 3) {
      case 0:
        t.insert(at, 1, c);
        break;
      case 1:
        if (at < t.size()) t.erase(at, 1);
        break;
      default:
        if (at < t.size()) t[at] = c;
    }
  }
  return t;
}

}  // namespace

TEST(AddrText, Ipv6RulesAtTheirEdges) {
  struct Case {
    Ipv6Addr addr;
    const char* text;
  };
  const Case cases[] = {
      {Ipv6Addr(), "::"},
      {Ipv6Addr::LOCALHOST, "::1"},  // not an IPv4 form
      {Ipv6Addr(0, 0, 0, 0, 0, 0, 0, 2), "::0.0.0.2"},
      {Ipv6Addr(0, 0, 0, 0, 0, 0xffff, 0xc000, 0x0201), "::ffff:192.0.2.1"},
      {Ipv6Addr(0, 0, 0, 0, 0, 0, 0xc000, 0x0201), "::192.0.2.1"},
      {Ipv6Addr(0, 0, 0, 0, 0, 0xffff, 0, 0), "::ffff:0.0.0.0"},
      {Ipv6Addr(0, 0, 0, 0, 0, 0xfffe, 0, 1), "::fffe:0:1"},
      {Ipv6Addr(0x2001, 0xdb8, 0, 0, 1, 0, 0, 1), "2001:db8::1:0:0:1"},  // first of equal runs
      {Ipv6Addr(0x2001, 0xdb8, 0, 0, 1, 0, 0, 0), "2001:db8:0:0:1::"},   // a longer later run
      {Ipv6Addr(1, 0, 2, 3, 4, 5, 6, 7), "1:0:2:3:4:5:6:7"},             // one zero stays
      {Ipv6Addr(1, 2, 3, 4, 5, 6, 7, 0), "1:2:3:4:5:6:7:0"},
      {Ipv6Addr(0, 1, 2, 3, 4, 5, 6, 7), "0:1:2:3:4:5:6:7"},
      {Ipv6Addr(1, 0, 0, 0, 0, 0, 0, 0), "1::"},
      {Ipv6Addr(0xfe80, 0, 0, 0, 0, 0, 0, 0), "fe80::"},
      {Ipv6Addr(0xABCD, 0xEF01, 0x2345, 0x6789, 0xABCD, 0xEF01, 0x2345, 0x6789),
       "abcd:ef01:2345:6789:abcd:ef01:2345:6789"},
      {Ipv6Addr(0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff),
       "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(render("{}"_f, c.addr), c.text);
    EXPECT_EQ(render("{:?}"_f, c.addr), c.text);
    EXPECT_EQ(Ipv6Addr::from_str(c.text).unwrap(), c.addr);
  }
}

TEST(AddrText, SocketAddressesAndDebugForms) {
  EXPECT_EQ(render("{}"_f, SocketAddrV4(Ipv4Addr(255, 255, 255, 255), 65535)), "255.255.255.255:65535");
  EXPECT_EQ(render("{}"_f, SocketAddrV4(Ipv4Addr(0, 0, 0, 0), 0)), "0.0.0.0:0");
  // Flow information and scope are not shown.
  EXPECT_EQ(render("{}"_f, SocketAddrV6(Ipv6Addr::LOCALHOST, 8080, 7, 3)), "[::1]:8080");
  EXPECT_EQ(render("{}"_f, SocketAddrV6(Ipv6Addr(0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff, 0xffff),
                                        65535, 0, 0)),
            "[ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff]:65535");
  EXPECT_EQ(render("{:?} {:?}"_f, SocketAddr::from_str("1.2.3.4:5").unwrap(), IpAddr(Ipv6Addr::LOCALHOST)),
            "1.2.3.4:5 ::1");
  EXPECT_EQ(render("{:?}"_f, vesh::Some(Ipv4Addr::LOCALHOST)), "Some(127.0.0.1)");
}

TEST(AddrText, WidthFillAlignmentAndPrecisionApplyToTheWholeText) {
  Ipv4Addr home = Ipv4Addr::LOCALHOST;
  EXPECT_EQ(render("[{:>12}]"_f, home), "[   127.0.0.1]");
  EXPECT_EQ(render("[{:<12}]"_f, home), "[127.0.0.1   ]");
  EXPECT_EQ(render("[{:*^13}]"_f, home), "[**127.0.0.1**]");
  EXPECT_EQ(render("[{:.3}]"_f, home), "[127]");
  EXPECT_EQ(render("[{:5.3}]"_f, home), "[127  ]");
  EXPECT_EQ(render("[{:4}]"_f, home), "[127.0.0.1]");  // a width below the text leaves it whole
  EXPECT_EQ(render("[{:>8}]"_f, Ipv6Addr::LOCALHOST), "[     ::1]");
  EXPECT_EQ(render("[{:.4}]"_f, Ipv6Addr(0x2001, 0xdb8, 0, 0, 0, 0, 0, 1)), "[2001]");
  EXPECT_EQ(render("[{:>20}]"_f, SocketAddrV4(home, 80)), "[        127.0.0.1:80]");
  EXPECT_EQ(render("[{:-<12?}]"_f, SocketAddr(SocketAddrV6(Ipv6Addr::LOCALHOST, 80, 0, 0))), "[[::1]:80----]");
  EXPECT_EQ(render("[{:.2}]"_f, IpAddr(Ipv6Addr::LOCALHOST)), "[::]");
}

TEST(AddrParse, AcceptsAndRejectsAtTheGrammarsEdges) {
  struct Case {
    const char* text;
    const char* ip;  // the address parsed, nullptr for a rejection
  };
  const Case cases[] = {
      {"1.2.3.4", "1.2.3.4"},
      {"01.02.03.004", "1.2.3.4"},  // leading zeros are accepted
      {"000.0.0.0", "0.0.0.0"},
      {"255.255.255.255", "255.255.255.255"},
      {"1.2.3.256", nullptr},
      {"1.2.3", nullptr},
      {"1.2.3.4.5", nullptr},
      {"1.2.3.1234", nullptr},
      {"0001.2.3.4", nullptr},  // four digits even when they are zeros
      {"1..2.3", nullptr},
      {".1.2.3.4", nullptr},
      {"1.2.3.4.", nullptr},
      {"1.2.3.-4", nullptr},
      {"+1.2.3.4", nullptr},
      {" 1.2.3.4", nullptr},
      {"1.2.3.4 ", nullptr},
      {"", nullptr},
      {"::", "::"},
      {"::1", "::1"},
      {"1::", "1::"},
      {"::1:2:3:4:5:6:7", "0:1:2:3:4:5:6:7"},  // seven tail groups
      {"1:2:3:4:5:6:7::", "1:2:3:4:5:6:7:0"},
      {"1:2:3:4:5:6:7:8", "1:2:3:4:5:6:7:8"},
      {"1:2:3:4:5:6:7:8:9", nullptr},
      {"1::2:3:4:5:6:7:8", nullptr},  // "::" standing for no segment
      {"1:2:3:4:5:6:7:8::", nullptr},
      {"::1.2.3.4", "::1.2.3.4"},
      {"::ffff:1.2.3.4", "::ffff:1.2.3.4"},
      {"1:2:3:4:5:6:1.2.3.4", "1:2:3:4:5:6:102:304"},
      {"1:2:3:4:5:6:7:1.2.3.4", nullptr},
      {"1.2.3.4::", nullptr},        // an IPv4 head must be the whole address
      {"::1.2.3.4:1", nullptr},
      {"1.2.3.4:5:6:7:8:9:10", nullptr},
      {"::01.2.3.4", "::1.2.3.4"},
      {"::1.2.3", nullptr},
      {"ABCD:EF01::", "abcd:ef01::"},
      {"0000:0000::00001", nullptr},  // five digits
      {"12345::", nullptr},
      {":1::", nullptr},
      {"1:::2", nullptr},
      {":::", nullptr},
      {"::%1", nullptr},
      {"fe80::1%eth0", nullptr},
      {"g::", nullptr},
      {"[::1]", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = IpAddr::from_str(c.text);
    if (c.ip == nullptr) {
      EXPECT_TRUE(r.is_err());
      continue;
    }
    ASSERT_TRUE(r.is_ok());
    EXPECT_EQ(render("{}"_f, r.unwrap()), c.ip);
  }
}

TEST(AddrParse, EachTypeTakesItsOwnTextOnly) {
  EXPECT_EQ(SocketAddr::from_str("[::1]:80").unwrap(), SocketAddr(SocketAddrV6(Ipv6Addr::LOCALHOST, 80, 0, 0)));
  EXPECT_EQ(SocketAddrV4::from_str("1.2.3.4:0080").unwrap().port(), 80);
  EXPECT_EQ(SocketAddrV4::from_str("1.2.3.4:65535").unwrap().port(), 65535);
  EXPECT_EQ(SocketAddrV6::from_str("[1::2]:1").unwrap(), SocketAddrV6(Ipv6Addr(1, 0, 0, 0, 0, 0, 0, 2), 1, 0, 0));
  EXPECT_TRUE(SocketAddrV6::from_str("[::1%1]:80").is_err());
  const char* rejected[] = {"1.2.3.4:65536", "1.2.3.4:", "1.2.3.4", "1.2.3.4:123456", "1.2.3.4:+80",
                            "[::1]",         "::1:80",   "[::1]80", "[1.2.3.4]:80", "1.2.3.4:80 "};
  for (const char* t : rejected) {
    SCOPED_TRACE(t);
    EXPECT_TRUE(SocketAddr::from_str(t).is_err());
  }
  EXPECT_TRUE(Ipv4Addr::from_str("::1").is_err());
  EXPECT_TRUE(Ipv6Addr::from_str("1.2.3.4").is_err());
  EXPECT_TRUE(SocketAddrV4::from_str("[::1]:80").is_err());
  EXPECT_TRUE(SocketAddrV6::from_str("1.2.3.4:80").is_err());
}

TEST(AddrParse, ErrorTexts) {
  AddrParseError e = Ipv4Addr::from_str("x").unwrap_err();
  EXPECT_EQ(render("{}"_f, e), "invalid IP address syntax");
  EXPECT_EQ(render("[{:>27}]"_f, e), "[  invalid IP address syntax]");
  EXPECT_EQ(render("{:?}"_f, e), "AddrParseError(())");
  EXPECT_EQ(e.description(), vesh::str("invalid IP address syntax"));
  // It is an error object, so it boxes into an I/O error.
  nusk::io::Error io(nusk::io::ErrorKind::InvalidInput, e);
  EXPECT_EQ(render("{}"_f, io), "invalid IP address syntax");
}

TEST(AddrText, AgreesWithInetNtopOnRandomAddresses) {
  std::mt19937 rng(20240611);
  for (int i = 0; i < RANDOM_CASES; ++i) {
    Ipv4Addr a(static_cast<vesh::u32>(rng()));
    ASSERT_EQ(render("{}"_f, a), ntop4(a));
    Ipv6Addr b = random_v6(rng);
    std::array<vesh::u16, 8> s = b.segments();
    bool only_last = s[0] == 0 && s[1] == 0 && s[2] == 0 && s[3] == 0 && s[4] == 0 && s[5] == 0 && s[6] == 0;
    if (only_last && s[7] > 1) {
      // The one difference: an address of the compatible form whose value
      // fits the last segment is written in dotted decimal here and as a
      // plain segment by the C library.
      ASSERT_EQ(render("{}"_f, b), "::0.0." + std::to_string(s[7] >> 8) + "." + std::to_string(s[7] & 0xff));
      ASSERT_EQ(ntop6(b), render("::{:x}"_f, s[7]));
    } else {
      ASSERT_EQ(render("{}"_f, b), ntop6(b));
    }
    ASSERT_EQ(Ipv6Addr::from_str(ntop6(b).c_str()).unwrap(), b);
  }
}

TEST(AddrParse, AgreesWithInetPtonOnRandomAndCraftedText) {
  const char* crafted[] = {"0.0.0.0", "00.0.0.0", "1.2.3.04", "::0.0.0.0", "::00.0.0.0", "::ffff:001.2.3.4",
                           "1:2:3:4:5:6:07.8.9.10", "::", "0::0", "0:0:0:0:0:0:0:0", "::0:0:0:0:0:0:0",
                           "0:0:0:0:0:0:0::", "1::1:2:3:4:5:6", "1:2:3:4:5:6:7::", "1:2:3:4::5:6:7:8",
                           "::1.2.3.4.5", "1.2.3.4", "255.255.255.256", "1.2.3.4a", "a1.2.3.4",
                           "::ffff:1.2.3", "1:2:3:4:5:6:7:8.1", "::1:2:3:4:5:1.2.3.4", "::1:2:3:4:5:6:1.2.3.4",
                           "fffff::", "::fffff", "1:2:3:4:5:6:7", "1:2:3:4:5:6:7:8:", ":1:2:3:4:5:6:7:8"};
  for (const char* t : crafted) check_against_pton(t);
  std::mt19937 rng(7);
  for (int i = 0; i < RANDOM_CASES; ++i) {
    check_against_pton(random_text(rng));
    if (::testing::Test::HasFailure()) break;
  }
}
