// Which C-library calls the socket and resolver code makes, and what it
// does with answers that loopback never gives: resolver failures, lists
// with foreign entries, an old C library, slow or hung-up timed connects,
// interrupted connects.
#include <arpa/inet.h>
#include <errno.h>
#include <gtest/gtest.h>
#include <netdb.h>

#include <cstring>
#include <string>
#include <vector>

#include "call_shim.hpp"
#include "nusk/net.hpp"
#include "nusk/os/unix/net.hpp"
#include "nusk/time/instant.hpp"
#include "render.hpp"

using namespace vesh::literals;
using nusk::io::ErrorKind;
using nusk::net::SocketAddr;
using nusk::net::TcpListener;
using nusk::net::TcpStream;
using nusk::net::to_socket_addrs;
using test_support::render;
using vesh::time::Duration;

namespace {

// Drives name resolution, TCP connects and Unix-socket options against the C-library definitions
// in call_shim.cpp. Each test sets the answers it wants in calls::fake(), runs a library
// operation, and checks both its result and the calls that were recorded. That state is global, so
// the fixture resets it before and after each test; tests with several scenarios also call
// calls::reset() in between. What is not faked still reaches the C library, which is why some
// tests use real sockets.
class NetCalls : public ::testing::Test {
 protected:
  void SetUp() override { calls::reset(); }
  void TearDown() override { calls::reset(); }
};

// The storage starts zeroed and only sockaddr_len() bytes are copied, so an IPv4 address leaves
// the rest zero.
sockaddr_storage storage_of(const char* text) {
  sockaddr_storage s{};
  SocketAddr a = SocketAddr::from_str(text).unwrap();
  std::memcpy(&s, a.as_sockaddr(), a.sockaddr_len());
  return s;
}

// Fills both parallel lists, which the fake getaddrinfo indexes together. The text needs a port to
// parse; tests give 0, since the port of the result comes from the source being resolved.
void add_entry(const char* text) {
  SocketAddr a = SocketAddr::from_str(text).unwrap();
  calls::fake().gai_entries.push_back(storage_of(text));
  calls::fake().gai_lengths.push_back(a.sockaddr_len());
}

// Outside the templates below: clang++ does not instantiate a format
// literal inside a function template.
std::string describe(const nusk::io::Error& e) { return render("{:?} {}"_f, e.kind(), e); }
std::string text_of(const SocketAddr& a) { return render("{}"_f, a); }

template <class T>
std::vector<std::string> resolved(const T& source) {
  // Unwraps the resolution, so use this only for sources expected to resolve; an empty list gives
  // an empty vector. Failures go through error_of.
  std::vector<std::string> out;
  auto addrs = to_socket_addrs(source).unwrap();
  while (auto a = addrs.next()) out.push_back(text_of(*a));
  return out;
}

template <class T>
std::string error_of(const T& source) {
  auto r = to_socket_addrs(source);
  // A success becomes text too, so an unexpected one shows up as a plain string mismatch.
  if (r.is_ok()) return "no error";
  return describe(std::move(r).unwrap_err());
}

}  // namespace

TEST_F(NetCalls, AddressesInTextReachNoResolver) {
  EXPECT_EQ(resolved("[::1]:8080"), std::vector<std::string>{"[::1]:8080"});
  EXPECT_EQ(resolved("127.0.0.1:80"), std::vector<std::string>{"127.0.0.1:80"});
  EXPECT_EQ(resolved(std::pair("::1", 80)), std::vector<std::string>{"[::1]:80"});
  EXPECT_EQ(resolved(std::pair("10.1.2.3", 80)), std::vector<std::string>{"10.1.2.3:80"});
  // The explicit length 10 keeps the nul inside the string; built from the bare literal, it would
  // end after "local".
  EXPECT_EQ(error_of(std::pair(std::string("local\0host", 10), 80)), "InvalidInput data provided contains a nul byte");
  // Without a colon the whole text is refused; with one, it is the part after it that is refused
  // as a port.
  EXPECT_EQ(error_of("localhost"), "InvalidInput invalid socket address");
  EXPECT_EQ(error_of("localhost:http"), "InvalidInput invalid port value");
  // Covers the refused texts above as well as the parsed ones: both are settled before any lookup.
  EXPECT_EQ(calls::fake().getaddrinfo_calls, 0);
}

TEST_F(NetCalls, TheResolverIsAskedForStreamsOfAnyFamilyWithoutAService) {
  calls::fake().gai_fake = true;
  add_entry("[::1]:0");
  calls::fake().gai_entries.push_back(sockaddr_storage{});  // a family that is neither
  // Placed between usable entries, so the iterator has to skip it and carry on, not stop: four
  // entries give three addresses.
  calls::fake().gai_entries.back().ss_family = AF_UNIX;
  calls::fake().gai_lengths.push_back(sizeof(sockaddr_storage));
  add_entry("127.0.0.1:0");
  add_entry("[fe80::1]:0");
  EXPECT_EQ(resolved("some.host.test:8080"),
            (std::vector<std::string>{"[::1]:8080", "127.0.0.1:8080", "[fe80::1]:8080"}));
  const calls::Fake& f = calls::fake();
  EXPECT_EQ(f.getaddrinfo_calls, 1);
  EXPECT_EQ(f.freeaddrinfo_calls, 1);
  EXPECT_EQ(f.last_node, "some.host.test");
  EXPECT_TRUE(f.last_service_null);
  EXPECT_EQ(f.last_hints.ai_socktype, SOCK_STREAM);
  EXPECT_EQ(f.last_hints.ai_family, AF_UNSPEC);
  EXPECT_EQ(f.last_hints.ai_flags, 0);
  EXPECT_EQ(f.last_hints.ai_protocol, 0);
  // A host and port pair takes the same route. The fake builds a fresh list from the same entries
  // on each call, so three usable addresses come back again.
  EXPECT_EQ(resolved(std::pair("other.test", 1)).size(), 3u);
  EXPECT_EQ(calls::fake().last_node, "other.test");
  // An empty list converts to no address.
  calls::fake().gai_entries.clear();
  calls::fake().gai_lengths.clear();
  EXPECT_TRUE(resolved("empty.test:1").empty());
  // No address means no connect attempt and so no system error to report; the message has to come
  // from the library itself.
  EXPECT_EQ(render("{}"_f, TcpStream::connect("empty.test:1").unwrap_err()), "could not resolve to any addresses");
}

TEST_F(NetCalls, ResolverFailures) {
  calls::fake().gai_fake = true;
  calls::fake().gai_status = EAI_NONAME;
  // "Other" is the error's kind in Debug form; the rest is its message, ending in the C library's
  // own text for the status.
  EXPECT_EQ(error_of("nowhere.test:80"),
            std::string("Other failed to lookup address information: ") + gai_strerror(EAI_NONAME));
  calls::fake().gai_status = EAI_AGAIN;
  EXPECT_EQ(error_of(std::pair("nowhere.test", 80)),
            std::string("Other failed to lookup address information: ") + gai_strerror(EAI_AGAIN));
  // EAI_SYSTEM: the system error the resolver left in errno.
  calls::fake().gai_status = EAI_SYSTEM;
  calls::fake().gai_errno = EMFILE;
  auto r = to_socket_addrs("nowhere.test:80");
  // The error carries errno's EMFILE, not the EAI_SYSTEM status that pointed to it.
  EXPECT_EQ(std::move(r).unwrap_err().raw_os_error(), vesh::Some(EMFILE));
  EXPECT_EQ(calls::fake().freeaddrinfo_calls, 0);  // nothing to free after a failure
}

TEST_F(NetCalls, AnOldCLibraryRereadsItsConfigurationAfterAFailure) {
  calls::fake().gai_fake = true;
  calls::fake().gai_status = EAI_NONAME;
  struct Case {
    const char* version;
    int res_init_calls;
  };
  // The boundary is 2.26. 1.99 counts as older although its minor number is larger, and 2.25.1 is
  // judged by its first two parts. Text that does not give two numbers ("2", "two.25", "") causes
  // no re-read.
  const Case cases[] = {{"2.25", 1}, {"2.26", 0}, {"2.36", 0}, {"1.99", 1}, {"3.0", 0},
                        {"2.25.1", 1}, {"2", 0}, {"two.25", 0}, {"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    calls::fake().libc_version = c.version;
    // Cleared for each case, because the counter would otherwise add up over the table.
    calls::fake().res_init_calls = 0;
    (void)to_socket_addrs("nowhere.test:80");
    EXPECT_EQ(calls::fake().res_init_calls, c.res_init_calls);
  }
  // Only after a failure.
  calls::fake().libc_version = "2.25";
  calls::fake().res_init_calls = 0;
  // The version stays at 2.25, which did re-read above, so only the successful lookup can explain
  // the count of 0.
  calls::fake().gai_status = 0;
  add_entry("127.0.0.1:0");
  EXPECT_EQ(resolved("fine.test:1").size(), 1u);
  EXPECT_EQ(calls::fake().res_init_calls, 0);
}

TEST_F(NetCalls, EveryAddressIsTriedInOrderAndTheLastErrorIsReported) {
  calls::fake().gai_fake = true;
  add_entry("127.0.0.1:0");
  add_entry("127.0.0.2:0");
  add_entry("127.0.0.3:0");
  // One error for each address, so no attempt reaches the real connect. All three differ, which
  // shows whose error is returned.
  calls::fake().connect_errors = {ECONNREFUSED, EHOSTUNREACH, ENETUNREACH};
  nusk::io::Error e = TcpStream::connect("three.test:4242").unwrap_err();
  EXPECT_EQ(e.raw_os_error(), vesh::Some(ENETUNREACH));
  ASSERT_EQ(calls::fake().connect_targets.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const auto* in = reinterpret_cast<const sockaddr_in*>(&calls::fake().connect_targets[i]);
    EXPECT_EQ(ntohl(in->sin_addr.s_addr), 0x7F000001u + static_cast<unsigned>(i));
    EXPECT_EQ(ntohs(in->sin_port), 4242);
  }
}

TEST_F(NetCalls, AnInterruptedConnectIsRetried) {
  // A real listener is needed: once the two faked errors are used up, the third connect goes to
  // the kernel and must succeed.
  TcpListener listener = TcpListener::bind("127.0.0.1:0").unwrap();
  calls::fake().connect_errors = {EINTR, EINTR};
  TcpStream s = TcpStream::connect(listener.local_addr().unwrap()).unwrap();
  EXPECT_EQ(calls::fake().connect_calls, 3);
  // Any other failure is the result at once.
  calls::fake().connect_calls = 0;
  // A single error: if it were retried, the second call would reach the listener and succeed.
  calls::fake().connect_errors = {EACCES};
  EXPECT_EQ(TcpStream::connect(listener.local_addr().unwrap()).unwrap_err().kind(), ErrorKind::PermissionDenied);
  EXPECT_EQ(calls::fake().connect_calls, 1);
}

TEST_F(NetCalls, TimedConnectWaitsNoLongerThanItsTimeout) {
  SocketAddr addr = SocketAddr::from_str("127.0.0.1:9").unwrap();
  // The shim answers in place of the kernel, so nothing has to listen on port 9. poll_ready_after
  // stays at -1, so each fake poll sleeps its timeout and returns 0.
  calls::fake().connect_errors = {EINPROGRESS};
  calls::fake().poll_fake = true;
  nusk::time::Instant start = nusk::time::Instant::now();
  nusk::io::Error e = TcpStream::connect_timeout(addr, Duration::from_millis(60)).unwrap_err();
  EXPECT_GE(start.elapsed(), Duration::from_millis(60));
  EXPECT_EQ(e.kind(), ErrorKind::TimedOut);
  EXPECT_EQ(render("{}"_f, e), "connection timed out");
  // Each wait is the time left, in whole milliseconds, never 0.
  const std::vector<int>& waits = calls::fake().poll_timeouts;
  ASSERT_FALSE(waits.empty());
  EXPECT_LE(waits.front(), 60);
  // A little of the 60 ms may be gone before the first wait, so 59 is accepted as well.
  EXPECT_GE(waits.front(), 59);
  for (int w : waits) EXPECT_GE(w, 1);

  calls::reset();
  calls::fake().connect_errors = {EINPROGRESS};
  calls::fake().poll_fake = true;
  EXPECT_EQ(TcpStream::connect_timeout(addr, Duration::from_micros(100)).unwrap_err().kind(), ErrorKind::TimedOut);
  // 100 microseconds is less than one millisecond. Cut down to 0, it would make poll return at
  // once without waiting, so it has to become 1.
  EXPECT_EQ(calls::fake().poll_timeouts.front(), 1);

  // A long timeout waits as long as poll can be asked to.
  calls::reset();
  calls::fake().connect_errors = {EINPROGRESS};
  calls::fake().poll_fake = true;
  // Ready from the first call (1 recorded timeout > 0), so the fake returns without sleeping for
  // the huge timeout.
  calls::fake().poll_ready_after = 0;
  calls::fake().poll_revents = POLLOUT;
  EXPECT_TRUE(TcpStream::connect_timeout(addr, Duration::MAX).is_ok());
  // The largest int, which is the type of poll's timeout: Duration::MAX has to be clamped, not
  // wrapped to a negative value.
  EXPECT_EQ(calls::fake().poll_timeouts.front(), 0x7FFFFFFF);
}

TEST_F(NetCalls, TimedConnectOutcomesOfPoll) {
  SocketAddr addr = SocketAddr::from_str("127.0.0.1:9").unwrap();
  struct Case {
    const char* name;
    int eintr;
    short revents;
    const char* result;
  };
  const Case cases[] = {
      {"writable", 0, POLLOUT, "connected"},
      {"interrupted, then writable", 2, POLLOUT, "connected"},
      {"hang-up without an error", 0, POLLOUT | POLLHUP, "Other no error set after POLLHUP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls::reset();
    calls::fake().connect_errors = {EINPROGRESS};
    calls::fake().poll_fake = true;
    // Interrupted calls count as passed, so this equals their number: with 2, the third call is
    // the first one past both the EINTR answers and the threshold.
    calls::fake().poll_ready_after = c.eintr;
    calls::fake().poll_revents = c.revents;
    calls::fake().poll_eintr = c.eintr;
    auto r = TcpStream::connect_timeout(addr, Duration::from_secs(5));
    std::string got = r.is_ok() ? "connected" : render("{:?} {}"_f, r.unwrap_err().kind(), r.unwrap_err());
    EXPECT_EQ(got, c.result);
    // Each interruption costs exactly one more poll, and a ready answer ends the waiting.
    EXPECT_EQ(static_cast<int>(calls::fake().poll_timeouts.size()), c.eintr + 1);
  }
  // A zero timeout fails once the attempt has begun.
  calls::reset();
  calls::fake().connect_errors = {EINPROGRESS};
  EXPECT_EQ(render("{}"_f, TcpStream::connect_timeout(addr, Duration::ZERO).unwrap_err()),
            "cannot set a 0 duration timeout");
  // The zero timeout is refused only after connect was called, so the count is 1 and not 0.
  EXPECT_EQ(calls::fake().connect_calls, 1);
}

TEST_F(NetCalls, TimeoutsReachTheKernelAsTheyShould) {
  // The shim passes setsockopt on after recording it, so the options need a real socket.
  auto [a, b] = nusk::os::unix::net::UnixStream::pair().unwrap();
  struct Case {
    vesh::Option<Duration> set;
    long sec, usec;
  };
  // To the kernel a timeval of 0, 0 means no timeout, which is what None asks for. A tiny duration
  // must therefore not shrink to it: 1 ns becomes 1 microsecond, while 1500 ns is cut down to 1.
  // Duration::MAX has its seconds clamped to the largest signed 64-bit value.
  const Case cases[] = {
      {vesh::None, 0, 0},
      {Duration::from_nanos(500), 0, 1},  // below a microsecond: one
      {Duration::from_nanos(1), 0, 1},
      {Duration::from_nanos(1500), 0, 1},
      {Duration::from_millis(1500), 1, 500000},
      {Duration::MAX, 0x7FFFFFFFFFFFFFFF, 999999},
  };
  for (const Case& c : cases) {
    // No case expects -1, so a setsockopt call that never happened cannot pass for a right one.
    calls::fake().last_timeout = {-1, -1};
    a.set_read_timeout(c.set).unwrap();
    EXPECT_EQ(calls::fake().last_timeout.tv_sec, c.sec);
    EXPECT_EQ(calls::fake().last_timeout.tv_usec, c.usec);
  }
  calls::fake().last_timeout = {-1, -1};
  // Zero would reach the kernel as "no timeout", the opposite of what was asked, so it is an
  // error.
  EXPECT_TRUE(a.set_write_timeout(Duration::ZERO).is_err());
  EXPECT_EQ(calls::fake().last_timeout.tv_sec, -1);  // refused before the call
}

TEST_F(NetCalls, BadPathsMakeNoSocket) {
  using nusk::os::unix::net::UnixDatagram;
  using nusk::os::unix::net::UnixListener;
  using nusk::os::unix::net::UnixStream;
  // The length 3 keeps the nul and the byte after it in the path.
  std::string nul("a\0b", 3);
  // Longer than the path field of a Unix socket address, which holds 108 bytes on Linux.
  std::string long_path(200, 'x');
  EXPECT_TRUE(UnixStream::connect(nul).is_err());
  EXPECT_TRUE(UnixListener::bind(long_path).is_err());
  EXPECT_TRUE(UnixDatagram::bind(nul).is_err());
  // The paths are checked before a socket is created, so a refused one leaves no descriptor to
  // close.
  EXPECT_EQ(calls::fake().socket_calls, 0);
}
