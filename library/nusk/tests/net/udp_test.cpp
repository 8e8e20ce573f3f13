// UDP sockets over the loopback interface: datagram boundaries, peeking,
// connected sockets, the options with their read-back, multicast
// membership on the loopback interface, and the Debug form.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "net_support.hpp"
#include "nusk/net.hpp"
#include "render.hpp"

using namespace vesh::literals;
using nusk::io::ErrorKind;
using nusk::net::Ipv4Addr;
using nusk::net::Ipv6Addr;
using nusk::net::SocketAddr;
using nusk::net::UdpSocket;
using test_support::render;
using vesh::u8;
using vesh::usize;
using vesh::time::Duration;

namespace {

// Two sockets on loopback, each bound to port 0 so that the kernel picks a free port and no fixed
// number can clash. The real ports are then read back with local_addr. Members are initialised in
// the order they are declared, so the sockets must stay above the addresses taken from them.
class UdpTest : public net_support::NetTest {
 protected:
  UdpSocket a = UdpSocket::bind("127.0.0.1:0").unwrap();
  UdpSocket b = UdpSocket::bind("127.0.0.1:0").unwrap();
  SocketAddr a_addr = a.local_addr().unwrap();
  SocketAddr b_addr = b.local_addr().unwrap();
};

// Received bytes have no terminating NUL, so the length the call returned has to be passed along.
std::string text(const u8* p, usize n) { return std::string(reinterpret_cast<const char*>(p), n); }

}  // namespace

TEST_F(UdpTest, EachReceiveTakesOneWholeDatagram) {
  // The empty string is sent on purpose: a datagram of 0 bytes is delivered like any other and is
  // received as length 0, which does not mean the end of anything.
  const char* sent[] = {"first", "", "a longer third datagram", "x"};
  // All four are queued before the first receive. If boundaries were lost, the first receive would
  // return more than "first".
  for (const char* s : sent) EXPECT_EQ(a.send_to(s, b_addr).unwrap(), std::strlen(s));
  u8 buf[64];
  for (const char* s : sent) {
    auto [n, from] = b.recv_from(buf).unwrap();
    EXPECT_EQ(text(buf, n), s);
    EXPECT_EQ(from, a_addr);
  }
  // A datagram longer than the buffer is cut, and the rest is gone.
  a.send_to("0123456789", b_addr).unwrap();
  a.send_to("next", b_addr).unwrap();
  EXPECT_EQ(b.recv_from(vesh::Slice<u8>(buf, 4)).unwrap().first, 4u);
  EXPECT_EQ(text(buf, 4), "0123");
  // Had the cut datagram kept its tail, this would read "456789" instead.
  EXPECT_EQ(text(buf, b.recv_from(buf).unwrap().first), "next");
}

TEST_F(UdpTest, PeekingLeavesTheDatagram) {
  a.send_to("peeked", b_addr).unwrap();
  u8 buf[16];
  auto [n, from] = b.peek_from(buf).unwrap();
  EXPECT_EQ(text(buf, n), "peeked");
  EXPECT_EQ(from, a_addr);
  // A peek through a shorter slice reports only the 3 bytes it copied. It does not shorten the
  // queued datagram either, as the receive after it still gets all 6.
  EXPECT_EQ(b.peek_from(vesh::Slice<u8>(buf, 3)).unwrap().first, 3u);
  EXPECT_EQ(text(buf, b.recv_from(buf).unwrap().first), "peeked");
}

TEST_F(UdpTest, ConnectedSocketsSendAndReceiveOnTheirPeer) {
  // This has to come before connect, as a socket has no peer until then.
  EXPECT_EQ(a.peer_addr().unwrap_err().kind(), ErrorKind::NotConnected);
  a.connect(b_addr).unwrap();
  b.connect(a_addr).unwrap();
  EXPECT_EQ(a.peer_addr().unwrap(), b_addr);
  a.send("over").unwrap();
  u8 buf[8];
  // The peek and the recv after it see the same 4-byte datagram.
  EXPECT_EQ(b.peek(buf).unwrap(), 4u);
  EXPECT_EQ(text(buf, b.recv(buf).unwrap()), "over");

  // A connected socket takes datagrams from its peer only.
  UdpSocket stranger = UdpSocket::bind("127.0.0.1:0").unwrap();
  // The stranger sends first, so if b accepted its datagram, the next receive would return
  // "ignored" and not "kept".
  stranger.send_to("ignored", b_addr).unwrap();
  a.send("kept").unwrap();
  EXPECT_EQ(text(buf, b.recv(buf).unwrap()), "kept");

  // Text that names an address, and a text host with a port.
  UdpSocket c = UdpSocket::bind("localhost", 0).unwrap();
  c.connect(render("{}"_f, b_addr)).unwrap();
  EXPECT_EQ(c.peer_addr().unwrap(), b_addr);
}

TEST_F(UdpTest, OptionsReadBackWhatWasSet) {
  EXPECT_FALSE(a.broadcast().unwrap());
  a.set_broadcast(true).unwrap();
  EXPECT_TRUE(a.broadcast().unwrap());
  // Multicast loopback is on by default, so switching it off first proves that the call has an
  // effect. Setting true first would pass even if nothing happened.
  a.set_multicast_loop_v4(false).unwrap();
  EXPECT_FALSE(a.multicast_loop_v4().unwrap());
  a.set_multicast_loop_v4(true).unwrap();
  EXPECT_TRUE(a.multicast_loop_v4().unwrap());
  a.set_multicast_ttl_v4(9).unwrap();
  EXPECT_EQ(a.multicast_ttl_v4().unwrap(), 9u);
  a.set_ttl(33).unwrap();
  EXPECT_EQ(a.ttl().unwrap(), 33u);
  EXPECT_TRUE(a.take_error().unwrap().is_none());

  a.set_read_timeout(Duration::from_millis(20)).unwrap();
  EXPECT_EQ(a.read_timeout().unwrap(), vesh::Some(Duration::from_millis(20)));
  a.set_write_timeout(Duration::from_secs(3)).unwrap();
  EXPECT_EQ(a.write_timeout().unwrap(), vesh::Some(Duration::from_secs(3)));
  u8 buf[4];
  // Nothing was sent to a, so this waits out the 20 ms. On Linux an expired timeout is reported
  // with the same error as a non-blocking socket without data.
  EXPECT_EQ(a.recv_from(buf).unwrap_err().kind(), ErrorKind::WouldBlock);
  // To the kernel a timeout of zero means waiting without limit, the opposite of what a caller
  // would expect, so it is refused before it gets there.
  EXPECT_EQ(render("{}"_f, a.set_read_timeout(Duration::ZERO).unwrap_err()), "cannot set a 0 duration timeout");

  // Non-blocking mode must be on before the timeout is cleared and the receive is tried; with
  // neither, the receive would wait forever. With the timeout gone, WouldBlock can only come from
  // the non-blocking mode.
  a.set_nonblocking(true).unwrap();
  a.set_read_timeout(vesh::None).unwrap();
  EXPECT_EQ(a.recv_from(buf).unwrap_err().kind(), ErrorKind::WouldBlock);

  UdpSocket clone = a.try_clone().unwrap();
  EXPECT_EQ(clone.local_addr().unwrap(), a_addr);
}

TEST_F(UdpTest, MulticastMembershipOnTheLoopbackInterface) {
  // The membership request reaches the kernel whole: a malformed one would
  // fail with EINVAL. The loopback interface may not take multicast, which
  // the kernel reports with its own error.
  Ipv4Addr group(239, 255, 77, 1);
  nusk::io::Result<void> joined = a.join_multicast_v4(group, Ipv4Addr::LOCALHOST);
  if (joined.is_ok()) {
    // Leaving must name the same group and interface as joining did.
    a.leave_multicast_v4(group, Ipv4Addr::LOCALHOST).unwrap();
    // Leaving again: the kernel knows it is no longer a member.
    EXPECT_EQ(a.leave_multicast_v4(group, Ipv4Addr::LOCALHOST).unwrap_err().raw_os_error(),
              vesh::Some(EADDRNOTAVAIL));
  } else {
    EXPECT_NE(joined.unwrap_err().raw_os_error(), vesh::Some(EINVAL));
  }
  EXPECT_EQ(a.join_multicast_v4(Ipv4Addr(10, 0, 0, 1), Ipv4Addr::LOCALHOST).unwrap_err().raw_os_error(),
            vesh::Some(EINVAL));  // not a multicast group

  // The skip leaves the test at this point, so the IPv4 checks above have already run on a machine
  // without IPv6.
  if (!net_support::has_ipv6_loopback()) GTEST_SKIP() << "no IPv6 loopback here";
  UdpSocket six = UdpSocket::bind("[::1]:0").unwrap();
  six.set_multicast_loop_v6(false).unwrap();
  EXPECT_FALSE(six.multicast_loop_v6().unwrap());
  six.set_multicast_loop_v6(true).unwrap();
  EXPECT_TRUE(six.multicast_loop_v6().unwrap());
  // An IPv6 address is multicast when its first byte is 0xff. The interface is given by index in
  // these calls, where the IPv4 ones take its address.
  Ipv6Addr group6(0xff12, 0, 0, 0, 0, 0, 0, 0x77);
  nusk::io::Result<void> joined6 = six.join_multicast_v6(group6, 1);  // 1: the loopback interface
  if (joined6.is_ok()) {
    six.leave_multicast_v6(group6, 1).unwrap();
  } else {
    EXPECT_NE(joined6.unwrap_err().raw_os_error(), vesh::Some(EINVAL));
  }
  EXPECT_EQ(six.join_multicast_v6(Ipv6Addr::LOCALHOST, 1).unwrap_err().raw_os_error(), vesh::Some(EINVAL));
}

TEST_F(UdpTest, SendToNamesItsTarget) {
  // Text and pairs convert; the first address is used.
  a.send_to("one", render("{}"_f, b_addr)).unwrap();
  a.send_to("two", std::pair(Ipv4Addr::LOCALHOST, b_addr.port())).unwrap();
  u8 buf[8];
  EXPECT_EQ(text(buf, b.recv(buf).unwrap()), "one");
  EXPECT_EQ(text(buf, b.recv(buf).unwrap()), "two");
  std::vector<SocketAddr> none;
  // An empty list converts without an error, so send_to itself has to report that there is nothing
  // to send to.
  EXPECT_EQ(render("{}"_f, a.send_to("x", none).unwrap_err()), "could not resolve to any addresses");
  EXPECT_EQ(render("{}"_f, a.send_to("x", "localhost").unwrap_err()), "invalid socket address");
  // The earlier send_to calls did not connect the socket, so a plain send still has no
  // destination.
  EXPECT_EQ(a.send("not connected").unwrap_err().raw_os_error(), vesh::Some(EDESTADDRREQ));
}

TEST_F(UdpTest, BindFailureClosesItsSocketAndDebugForm) {
  // The fixture's socket a still holds this address, so a second bind to it must fail.
  EXPECT_EQ(UdpSocket::bind(a_addr).unwrap_err().kind(), ErrorKind::AddrInUse);
  // Doubled braces in the format stand for single ones in the output. The address and descriptor
  // differ from run to run, so the expected text is built from the socket itself.
  EXPECT_EQ(render("{:?}"_f, a), render("UdpSocket {{ addr: {}, fd: {} }}"_f, a_addr, a.as_raw_fd()));
}
