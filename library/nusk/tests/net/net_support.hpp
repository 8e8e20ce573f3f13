// Fixtures of the socket tests: every test must close what it opens, and
// some need a loopback port that nothing listens on.
//
//   class TcpTest : public net_support::NetTest {};
//   TEST_F(TcpTest, Refused) {
//     auto r = TcpStream::connect(net_support::closed_port_v4());
//   }   // fails if a descriptor was left open
#pragma once

#include <gtest/gtest.h>

#include <set>

#include "nusk/net/tcp_listener.hpp"
#include "temp_dir.hpp"

namespace net_support {

class NetTest : public ::testing::Test {
 protected:
  void SetUp() override { fds_before_ = test_support::open_fds(); }
  void TearDown() override { EXPECT_EQ(test_support::open_fds(), fds_before_) << "a descriptor was left open"; }

 private:
  std::set<int> fds_before_;
};

// A port on 127.0.0.1 that was free a moment ago: a listener on port 0
// learns it and closes again.
inline nusk::net::SocketAddr closed_port_v4() {
  nusk::net::TcpListener l = nusk::net::TcpListener::bind("127.0.0.1:0").unwrap();
  return l.local_addr().unwrap();
}

// Whether ::1 can be bound here (a machine may have IPv6 switched off).
inline bool has_ipv6_loopback() { return nusk::net::TcpListener::bind("[::1]:0").is_ok(); }

}  // namespace net_support
