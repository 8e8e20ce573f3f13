// TCP streams and listeners over the loopback interface: echo exchanges
// with partial transfers, many clients at once, refusals, timeouts, the
// broken pipe, the options, the walk over several addresses and the Debug
// forms. Every test checks that it leaves no descriptor open.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "net_support.hpp"
#include "nusk/net.hpp"
#include "render.hpp"

using namespace vesh::literals;
using nusk::io::ErrorKind;
using nusk::io::IoSlice;
using nusk::net::Ipv4Addr;
using nusk::net::Shutdown;
using nusk::net::SocketAddr;
using nusk::net::TcpListener;
using nusk::net::TcpStream;
using test_support::render;
using vesh::u8;
using vesh::usize;
using vesh::time::Duration;

namespace {

// The base class compares the open descriptors before and after. Streams, listeners and threads
// must therefore be gone when a test body returns, which is why each test joins its threads.
class TcpTest : public net_support::NetTest {};

std::string text_of(const nusk::io::Error& e) { return render("{}"_f, e); }

std::string payload(usize n) {
  std::string s(n, '\0');
  // The step of 7 runs through all 26 letters, and the extra i / 251 shifts the pattern by one
  // every 251 bytes: index 251 is 'q' where the plain step would give 'p'. Lost, repeated or
  // swapped pieces are thus likely to show in a comparison.
  for (usize i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return s;
}

// A connected pair: the client end and the accepted end.
struct Connection {
  // The members are initialised in the order they are declared, and each needs the one before. The
  // connect completes against the listener's backlog before accept is called, so one thread can
  // make both ends.
  TcpListener listener = TcpListener::bind("127.0.0.1:0").unwrap();
  TcpStream client = TcpStream::connect(listener.local_addr().unwrap()).unwrap();
  TcpStream server = std::move(listener.accept().unwrap().first);
};

}  // namespace

TEST_F(TcpTest, EchoWithPartialReadsAndWrites) {
  TcpListener listener = TcpListener::bind("127.0.0.1:0").unwrap();
  SocketAddr addr = listener.local_addr().unwrap();
  EXPECT_NE(addr.port(), 0);  // port 0 asks the kernel, which tells the real one

  // Echoes back in pieces of 1 to 13 bytes, each with its own write calls.
  std::thread server([&] {
    TcpStream conn = std::move(listener.accept().unwrap().first);
    u8 buf[13];
    for (usize round = 0;; ++round) {
      // Runs through 1 to 13 and starts again, so it never exceeds the buffer.
      usize want = 1 + round % sizeof buf;
      usize n = conn.read(vesh::Slice<u8>(buf, want)).unwrap();
      // Zero bytes means that the client has shut its writing half, which is the only normal way
      // out of this loop.
      if (n == 0) break;
      ASSERT_LE(n, want);
      // A write may take fewer bytes than offered, so it is repeated from where the last one
      // stopped.
      for (usize done = 0; done < n;) done += conn.write(vesh::Slice<const u8>(buf + done, n - done)).unwrap();
    }
  });

  TcpStream client = TcpStream::connect(addr).unwrap();
  std::string sent = payload(200000);
  // Written from a clone on another thread, in uneven vectored pieces,
  // while this thread reads the echo in pieces of its own sizes.
  TcpStream writer = client.try_clone().unwrap();
  // Sending and reading must overlap. If all 200000 bytes were written first, the unread echo
  // could fill the buffers in both directions and leave both ends blocked in a write.
  std::thread sending([&] {
    const u8* p = reinterpret_cast<const u8*>(sent.data());
    for (usize at = 0; at < sent.size();) {
      usize a = std::min<usize>(997, sent.size() - at);
      // The second piece gets what the first left over, possibly nothing. Full rounds take 997 +
      // 4093 = 5090 bytes; after 39 of them 1490 remain, split into 997 and 493.
      usize b = std::min<usize>(4093, sent.size() - at - a);
      IoSlice bufs[] = {IoSlice(vesh::Slice<const u8>(p + at, a)), IoSlice(vesh::Slice<const u8>(p + at + a, b))};
      writer.write_all_vectored(bufs).unwrap();
      at += a + b;
    }
    // Ends the stream for the server. Dropping the clone would not do it, because client still
    // holds the same connection open.
    writer.shutdown(Shutdown::Write).unwrap();
  });
  std::string got(sent.size(), '\0');
  // The sizes go 1, 18, 35 and so on up to 3010, then wrap to 26, so the reads do not line up with
  // the pieces written or echoed.
  for (usize at = 0, piece = 1; at < got.size(); piece = piece % 3001 + 17) {
    usize n = std::min(piece, got.size() - at);
    client.read_exact(vesh::Slice<u8>(reinterpret_cast<u8*>(got.data() + at), n)).unwrap();
    at += n;
  }
  u8 extra;
  EXPECT_EQ(client.read(vesh::Slice<u8>(&extra, 1)).unwrap(), 0u);  // the server closed after the end
  sending.join();
  server.join();
  EXPECT_EQ(got, sent);
}

TEST_F(TcpTest, NonBlockingWriteIntoAFullBufferIsShortThenWouldBlock) {
  Connection c;
  // Without this the read below would wait forever, since the server end sends nothing.
  c.client.set_nonblocking(true).unwrap();
  u8 nothing[1];
  EXPECT_EQ(c.client.read(nothing).unwrap_err().kind(), ErrorKind::WouldBlock);
  // 16 MiB is meant to exceed what the socket buffers of both ends hold, as nobody reads at the
  // server end.
  std::string big = payload(16 << 20);
  vesh::Slice<const u8> all(reinterpret_cast<const u8*>(big.data()), big.size());
  usize first = c.client.write(all).unwrap();
  EXPECT_GT(first, 0u);
  EXPECT_LT(first, big.size());
  // A further write may still succeed while the kernel moves bytes into the peer's buffer, so
  // writing goes on until one is refused.
  nusk::io::Result<usize> again = c.client.write(all);
  while (again.is_ok()) again = c.client.write(all);
  EXPECT_EQ(again.unwrap_err().kind(), ErrorKind::WouldBlock);
}

TEST_F(TcpTest, ListenerServesConcurrentClients) {
  constexpr int CLIENTS = 32;
  TcpListener listener = TcpListener::bind("127.0.0.1:0").unwrap();
  SocketAddr addr = listener.local_addr().unwrap();
  std::thread server([&] {
    std::vector<std::thread> handlers;
    for (int i = 0; i < CLIENTS; ++i) {
      auto [conn, peer] = listener.accept().unwrap();
      EXPECT_TRUE(peer.ip().is_loopback());
      // The handler owns its connection, which closes when the handler is done; that close is the
      // end the client's read_to_string waits for. The lambda is not mutable, so conn is const in
      // it, and reading and writing work on a const stream.
      handlers.emplace_back([conn = std::move(conn)] {
        pilv::Vec<u8> all;
        // Returns only once the client has shut its writing half, so each client must do that
        // before it reads.
        conn.read_to_end(all).unwrap();
        conn.write_all(all).unwrap();
      });
    }
    for (std::thread& h : handlers) h.join();
  });
  std::vector<std::thread> clients;
  std::atomic<int> echoed{0};
  for (int i = 0; i < CLIENTS; ++i) {
    // i is captured by value because the loop changes it while the threads run.
    clients.emplace_back([&, i] {
      TcpStream s = TcpStream::connect(addr).unwrap();
      // The number in front and the differing length, from 1000 to 4007 bytes of payload, make
      // every message distinct, so an echo sent to the wrong client is noticed.
      std::string mine = "client " + std::to_string(i) + ": " + payload(static_cast<usize>(1000 + 97 * i));
      s.write_all(mine).unwrap();
      s.shutdown(Shutdown::Write).unwrap();
      pilv::String back;
      s.read_to_string(back).unwrap();
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.as_str().as_ptr()), back.len()), mine);
      ++echoed;
    });
  }
  for (std::thread& c : clients) c.join();
  server.join();
  EXPECT_EQ(echoed.load(), CLIENTS);
}

TEST_F(TcpTest, RefusalIsTheSocketsOwnErrorNotATimeout) {
  SocketAddr closed = net_support::closed_port_v4();
  EXPECT_EQ(TcpStream::connect(closed).unwrap_err().kind(), ErrorKind::ConnectionRefused);
  // The limit is far longer than a local refusal takes, so the error must be the one the socket
  // reports and not a timeout.
  EXPECT_EQ(TcpStream::connect_timeout(closed, Duration::from_secs(5)).unwrap_err().kind(),
            ErrorKind::ConnectionRefused);

  TcpListener listener = TcpListener::bind("127.0.0.1:0").unwrap();
  SocketAddr open = listener.local_addr().unwrap();
  TcpStream s = TcpStream::connect_timeout(open, Duration::from_secs(5)).unwrap();
  EXPECT_EQ(s.peer_addr().unwrap(), open);
  // The socket is blocking again after the timed connect.
  s.set_read_timeout(Duration::from_millis(20)).unwrap();
  u8 buf[1];
  EXPECT_EQ(s.read(buf).unwrap_err().kind(), ErrorKind::WouldBlock);

  // The address is one that accepts connections, so the error can only come from the duration.
  nusk::io::Error zero = TcpStream::connect_timeout(open, Duration::ZERO).unwrap_err();
  EXPECT_EQ(zero.kind(), ErrorKind::InvalidInput);
  EXPECT_EQ(text_of(zero), "cannot set a 0 duration timeout");
}

TEST_F(TcpTest, TimeoutsKeepZeroAndTinyDurationsApart) {
  Connection c;
  EXPECT_EQ(c.client.read_timeout().unwrap(), vesh::None);
  EXPECT_EQ(c.client.write_timeout().unwrap(), vesh::None);
  // The kernel keeps timeouts in clock ticks, so only whole ticks read
  // back exactly.
  for (Duration d : {Duration::from_millis(1500), Duration::from_millis(200), Duration::from_secs(7)}) {
    c.client.set_read_timeout(d).unwrap();
    c.client.set_write_timeout(d).unwrap();
    EXPECT_EQ(c.client.read_timeout().unwrap(), vesh::Some(d));
    EXPECT_EQ(c.client.write_timeout().unwrap(), vesh::Some(d));
  }
  // Below a microsecond is still a limit, never "no limit" (the exact
  // microsecond handed to the kernel is shown by tests/net_calls).
  for (Duration d : {Duration::from_nanos(1), Duration::from_nanos(500), Duration::from_nanos(999)}) {
    // In the kernel's terms a timeout of zero means no limit. Cut down to whole microseconds, 1,
    // 500 and 999 ns would all become zero, so they have to be raised instead.
    c.client.set_read_timeout(d).unwrap();
    vesh::Option<Duration> back = c.client.read_timeout().unwrap();
    ASSERT_TRUE(back.is_some());
    EXPECT_GT(*back, Duration::ZERO);
    // Leaves room for the kernel to round up to its own clock tick.
    EXPECT_LE(*back, Duration::from_millis(20));
  }
  c.client.set_read_timeout(vesh::None).unwrap();
  EXPECT_EQ(c.client.read_timeout().unwrap(), vesh::None);

  // Pointers to the two setters let the same checks run on both.
  for (auto set : {&TcpStream::set_read_timeout, &TcpStream::set_write_timeout}) {
    nusk::io::Error e = (c.client.*set)(Duration::ZERO).unwrap_err();
    EXPECT_EQ(e.kind(), ErrorKind::InvalidInput);
    EXPECT_EQ(text_of(e), "cannot set a 0 duration timeout");
  }
  // The setting that failed left the old one.
  EXPECT_EQ(c.client.read_timeout().unwrap(), vesh::None);
  c.client.set_read_timeout(Duration::from_millis(20)).unwrap();
  u8 buf[1];
  EXPECT_EQ(c.client.read(buf).unwrap_err().kind(), ErrorKind::WouldBlock);
}

TEST_F(TcpTest, WritingToAClosedPeerIsBrokenPipeWithoutASignal) {
  // The default action of SIGPIPE ends the process, so a write that raised
  // it would end the test.
  struct sigaction old;
  // Zero-initialised, so no flags are set; the previous action is kept in old and put back at the
  // end.
  struct sigaction dfl{};
  dfl.sa_handler = SIG_DFL;
  ::sigaction(SIGPIPE, &dfl, &old);
  {
    Connection c;
    { TcpStream gone = std::move(c.server); }
    std::string chunk = payload(4096);
    nusk::io::Result<usize> r = c.client.write(chunk);
    // The first writes may succeed or report a reset, because the client learns of the close only
    // from the peer's answer. is_ok() is asked first since unwrap_err needs an error, and the
    // count keeps the test from looping without end.
    for (int i = 0; i < 1000 && (r.is_ok() || r.unwrap_err().kind() == ErrorKind::ConnectionReset); ++i)
      r = c.client.write(chunk);
    EXPECT_EQ(r.unwrap_err().kind(), ErrorKind::BrokenPipe);
    // Vectored and complete writes are checked too, as each must report the error without raising
    // the signal.
    IoSlice bufs[] = {IoSlice(chunk), IoSlice(chunk)};
    EXPECT_EQ(c.client.write_vectored(bufs).unwrap_err().kind(), ErrorKind::BrokenPipe);
    EXPECT_EQ(c.client.write_all(chunk).unwrap_err().kind(), ErrorKind::BrokenPipe);
  }
  ::sigaction(SIGPIPE, &old, nullptr);
}

TEST_F(TcpTest, AddressesOptionsClonesPeekAndShutdown) {
  Connection c;
  EXPECT_EQ(c.client.peer_addr().unwrap(), c.listener.local_addr().unwrap());
  EXPECT_EQ(c.server.peer_addr().unwrap(), c.client.local_addr().unwrap());

  EXPECT_FALSE(c.client.nodelay().unwrap());
  c.client.set_nodelay(true).unwrap();
  EXPECT_TRUE(c.client.nodelay().unwrap());
  c.client.set_ttl(42).unwrap();
  EXPECT_EQ(c.client.ttl().unwrap(), 42u);
  c.listener.set_ttl(7).unwrap();
  EXPECT_EQ(c.listener.ttl().unwrap(), 7u);
  EXPECT_TRUE(c.client.take_error().unwrap().is_none());
  EXPECT_TRUE(c.listener.take_error().unwrap().is_none());

  // A clone writes into the same connection; peeking leaves the bytes.
  TcpStream clone = c.client.try_clone().unwrap();
  EXPECT_NE(clone.as_raw_fd(), c.client.as_raw_fd());
  clone.write_all("abc").unwrap();
  u8 buf[3];
  // Takes the "a", so "bc" is left for the peek and for the read after it.
  c.server.read_exact(vesh::Slice<u8>(buf, 1)).unwrap();
  usize peeked = c.server.peek(buf).unwrap();
  // A peek may return fewer bytes than asked for, so "b" is accepted as well as "bc". The exact
  // read that follows proves that nothing was consumed.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), peeked), std::string("bc").substr(0, peeked));
  c.server.read_exact(vesh::Slice<u8>(buf, 2)).unwrap();
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 2), "bc");

  // Each half shuts apart: the peer reads the end, writing still works.
  c.client.shutdown(Shutdown::Write).unwrap();
  EXPECT_EQ(c.server.read(buf).unwrap(), 0u);
  c.server.write_all("z").unwrap();
  EXPECT_EQ(c.client.read(vesh::Slice<u8>(buf, 1)).unwrap(), 1u);
  EXPECT_EQ(render("{:?}"_f, Shutdown::Both), "Both");

  // No client is waiting any more, so a blocking accept would never return.
  c.listener.set_nonblocking(true).unwrap();
  EXPECT_EQ(c.listener.accept().unwrap_err().kind(), ErrorKind::WouldBlock);
}

// The errors are only half of the check. Each call fails after it may have made a socket, and the
// comparison of descriptors at the end of the test shows whether it was closed.
TEST_F(TcpTest, FailuresCloseTheSocketsTheyMade) {
  TcpListener first = TcpListener::bind("127.0.0.1:0").unwrap();
  SocketAddr taken = first.local_addr().unwrap();
  EXPECT_EQ(TcpListener::bind(taken).unwrap_err().kind(), ErrorKind::AddrInUse);
  EXPECT_EQ(TcpStream::connect(net_support::closed_port_v4()).unwrap_err().kind(), ErrorKind::ConnectionRefused);
  EXPECT_EQ(TcpStream::connect_timeout(net_support::closed_port_v4(), Duration::from_secs(5)).unwrap_err().kind(),
            ErrorKind::ConnectionRefused);
  // Binding an address this machine does not have.
  EXPECT_EQ(TcpListener::bind("192.0.2.1:0").unwrap_err().kind(), ErrorKind::AddrNotAvailable);
}

TEST_F(TcpTest, AddressesAreTriedInOrderAndTheLastErrorReported) {
  TcpListener listener = TcpListener::bind("127.0.0.1:0").unwrap();
  SocketAddr open = listener.local_addr().unwrap();
  SocketAddr closed = net_support::closed_port_v4();

  std::vector<SocketAddr> second_works{closed, open};
  TcpStream s = TcpStream::connect(second_works).unwrap();
  // The peer tells which address was used: the first refused, and the walk went on to the second.
  EXPECT_EQ(s.peer_addr().unwrap(), open);
  std::vector<SocketAddr> none_works{closed, closed};
  EXPECT_EQ(TcpStream::connect(none_works).unwrap_err().kind(), ErrorKind::ConnectionRefused);

  std::vector<SocketAddr> empty;
  // With no address there is no socket error to pass on, so the call reports its own, with a fixed
  // text that bind shares.
  nusk::io::Error nothing = TcpStream::connect(empty).unwrap_err();
  EXPECT_EQ(nothing.kind(), ErrorKind::InvalidInput);
  EXPECT_EQ(text_of(nothing), "could not resolve to any addresses");
  EXPECT_EQ(text_of(TcpListener::bind(empty).unwrap_err()), "could not resolve to any addresses");

  // Host and port as two arguments.
  TcpStream by_name = TcpStream::connect("localhost", open.port()).unwrap();
  EXPECT_TRUE(by_name.peer_addr().unwrap().ip().is_loopback());
}

TEST_F(TcpTest, IncomingAcceptsOneConnectionPerStep) {
  TcpListener listener = TcpListener::bind("127.0.0.1:0").unwrap();
  SocketAddr addr = listener.local_addr().unwrap();
  std::thread clients([&] {
    // One thread connects, writes its digit and drops the stream before the next connect, so the
    // connections are queued in order and the n-th one accepted carries n. The drop also ends the
    // read on the other side.
    for (int i = 0; i < 3; ++i) TcpStream::connect(addr).unwrap().write_all(std::to_string(i)).unwrap();
  });
  int seen = 0;
  for (const auto& conn : listener.incoming()) {
    pilv::String text;
    conn.unwrap().read_to_string(text).unwrap();
    EXPECT_EQ(text.as_str(), vesh::str(std::to_string(seen).c_str()));
    // Without this the loop would wait for a fourth connection that never comes.
    if (++seen == 3) break;
  }
  clients.join();
}

TEST_F(TcpTest, Ipv6Loopback) {
  if (!net_support::has_ipv6_loopback()) GTEST_SKIP() << "no IPv6 loopback here";
  TcpListener listener = TcpListener::bind("[::1]:0").unwrap();
  // Only success is checked, as the value depends on the system's default.
  EXPECT_TRUE(listener.only_v6().is_ok());
  // A bound socket keeps its setting.
  EXPECT_EQ(listener.set_only_v6(true).unwrap_err().kind(), ErrorKind::InvalidInput);
  SocketAddr addr = listener.local_addr().unwrap();
  EXPECT_TRUE(addr.is_ipv6());
  TcpStream a = TcpStream::connect_timeout(addr, Duration::from_secs(5)).unwrap();
  auto [b, peer] = listener.accept().unwrap();
  EXPECT_EQ(peer, a.local_addr().unwrap());
  a.write_all("six").unwrap();
  u8 buf[3];
  b.read_exact(buf).unwrap();
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 3), "six");
}

TEST_F(TcpTest, DebugForms) {
  Connection c;
  std::string listener = render("{:?}"_f, c.listener);
  // Doubled braces in a format string stand for single ones. The last but one comparison joins
  // plain strings instead and so writes them once.
  EXPECT_EQ(listener, render("TcpListener {{ addr: {}, fd: {} }}"_f, c.listener.local_addr().unwrap(),
                             c.listener.as_raw_fd()));
  EXPECT_EQ(render("{:?}"_f, c.client), render("TcpStream {{ addr: {}, peer: {}, fd: {} }}"_f,
                                               c.client.local_addr().unwrap(), c.client.peer_addr().unwrap(),
                                               c.client.as_raw_fd()));
  EXPECT_EQ(render("{:?}"_f, c.listener.incoming()), "Incoming { listener: " + listener + " }");
  // A field that cannot be read is left out: this socket has no peer.
  TcpStream lone = TcpStream::from_raw_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  EXPECT_EQ(render("{:?}"_f, lone), render("TcpStream {{ addr: 0.0.0.0:0, fd: {} }}"_f, lone.as_raw_fd()));
}
