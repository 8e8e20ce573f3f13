// Unix-domain sockets in a fresh temporary directory and in the abstract
// namespace: the path limits, streams, listeners, datagrams, addresses of
// every kind with their Debug forms, and peer credentials.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>

#include "nusk/os/unix/net.hpp"
#include "render.hpp"
#include "temp_dir.hpp"

using namespace vesh::literals;
using nusk::io::ErrorKind;
using nusk::os::unix::net::SocketAddr;
using nusk::os::unix::net::UCred;
using nusk::os::unix::net::UnixDatagram;
using nusk::os::unix::net::UnixListener;
using nusk::os::unix::net::UnixStream;
using test_support::render;
using vesh::u8;
using vesh::usize;
using vesh::time::Duration;

namespace {

class UnixTest : public test_support::FsTest {
 protected:
  // A path of exactly `len` bytes inside this test's directory.
  std::string path_of_length(usize len) {
    // Pads the name with 'p' up to the wanted length: with a directory path of 20 bytes, p holds
    // 21 and a len of 107 adds 86 more. len must not be less than p.size(), because the
    // subtraction is unsigned and would wrap to a huge count.
    std::string p = dir.path() + "/";
    return p + std::string(len - p.size(), 'p');
  }
};

std::string text(const u8* p, usize n) { return std::string(reinterpret_cast<const char*>(p), n); }
// Kind and message are joined into one string, so a single comparison fixes both.
std::string error_text(const nusk::io::Error& e) { return render("{:?} {}"_f, e.kind(), e); }

// A datagram socket bound to an abstract name, which a path cannot name.
UnixDatagram abstract_socket(const std::string& name) {
  int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The structure was zeroed, so sun_path[0] stays NUL, which is what marks an abstract name on
  // Linux. The name goes in after it and must fit in the remaining 107 bytes, as nothing here
  // checks its length.
  std::memcpy(addr.sun_path + 1, name.data(), name.size());
  // The length is 2 bytes for the family, 1 for the leading NUL, then the name: 10 bytes of name
  // give 13. It has to be exact, because an abstract name ends where the length says; passing the
  // full structure size would make the trailing zeros part of the name.
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), static_cast<socklen_t>(2 + 1 + name.size())), 0);
  return UnixDatagram::from_raw_fd(fd);
}

}  // namespace

TEST_F(UnixTest, PathsMustBeShorterThanTheAddressArea) {
  // On Linux sun_path holds 108 bytes, so 107 is the longest path that leaves room for the
  // terminating NUL. It must also read back whole.
  std::string longest = path_of_length(107);
  UnixListener ok = UnixListener::bind(longest).unwrap();
  SocketAddr bound = ok.local_addr().unwrap();
  EXPECT_EQ(bound.as_pathname(), vesh::Some(nusk::path::Path(longest)));
  std::string too_long = path_of_length(108);
  EXPECT_EQ(error_text(UnixListener::bind(too_long).unwrap_err()), "InvalidInput path must be shorter than SUN_LEN");
  EXPECT_EQ(error_text(UnixStream::connect(too_long).unwrap_err()), "InvalidInput path must be shorter than SUN_LEN");
  EXPECT_EQ(error_text(UnixDatagram::bind(std::string(300, 'x')).unwrap_err()),
            "InvalidInput path must be shorter than SUN_LEN");
  // The length 3 keeps the NUL inside the name; a plain literal would end after "a" and make an
  // ordinary path.
  std::string with_nul = dir.join(std::string("a\0b", 3));
  EXPECT_EQ(error_text(UnixStream::connect(with_nul).unwrap_err()),
            "InvalidInput paths may not contain interior null bytes");
  // No bind is needed to reach these errors: a path given as a destination passes the same checks
  // as one to bind to.
  UnixDatagram d = UnixDatagram::unbound().unwrap();
  EXPECT_EQ(error_text(d.send_to("x", with_nul).unwrap_err()), "InvalidInput paths may not contain interior null bytes");
  EXPECT_EQ(error_text(d.connect(too_long).unwrap_err()), "InvalidInput path must be shorter than SUN_LEN");
}

TEST_F(UnixTest, StreamEchoThroughAListener) {
  std::string path = dir.join("echo.sock");
  UnixListener listener = UnixListener::bind(path).unwrap();
  // The server needs its own thread because accept and the reads block. The lambda holds the
  // listener by reference, so the thread must be joined before the listener goes out of scope.
  std::thread server([&] {
    auto [conn, peer] = listener.accept().unwrap();
    // The client connected without binding a name of its own, so the server sees no address for
    // it.
    EXPECT_TRUE(peer.is_unnamed());
    pilv::Vec<u8> all;
    // This returns only once the client has ended its sending side. The echo starts after that, so
    // the two ends are never both stuck writing.
    conn.read_to_end(all).unwrap();
    conn.write_all(all).unwrap();
  });
  UnixStream client = UnixStream::connect(path).unwrap();
  SocketAddr peer = client.peer_addr().unwrap();
  EXPECT_EQ(peer.as_pathname(), vesh::Some(nusk::path::Path(path)));
  std::string sent(100000, 'u');
  client.write_all(sent).unwrap();
  // Ends the sending direction alone. Without it the server would go on reading while the client
  // waited for the echo; closing the whole stream would leave nothing to read the echo from.
  client.shutdown(nusk::net::Shutdown::Write).unwrap();
  pilv::String back;
  client.read_to_string(back).unwrap();
  server.join();
  EXPECT_EQ(back.len(), sent.size());

  // A second listener on the same path fails and closes its socket (the
  // fixture sees no descriptor left).
  EXPECT_EQ(UnixListener::bind(path).unwrap_err().kind(), ErrorKind::AddrInUse);
  // No socket file was ever created at this path, so connect finds nothing there.
  EXPECT_EQ(UnixStream::connect(dir.join("nobody.sock")).unwrap_err().kind(), ErrorKind::NotFound);
}

TEST_F(UnixTest, PairsTimeoutsPeekAndCredentials) {
  auto [a, b] = UnixStream::pair().unwrap();
  a.write_all("pair").unwrap();
  u8 buf[8];
  EXPECT_EQ(b.peek(buf).unwrap(), 4u);
  b.read_exact(vesh::Slice<u8>(buf, 4)).unwrap();
  EXPECT_EQ(text(buf, 4), "pair");

  UCred me = a.peer_cred().unwrap();
  // Both ends of the pair were made by this process, so the peer's credentials are its own. The
  // extra parentheses protect the commas in the braces from the macro.
  EXPECT_EQ(me, (UCred{static_cast<vesh::u32>(::getuid()), static_cast<vesh::u32>(::getgid()), ::getpid()}));
  EXPECT_EQ(render("{:?}"_f, me), render("UCred {{ uid: {}, gid: {}, pid: Some({}) }}"_f, me.uid, me.gid, *me.pid));

  EXPECT_EQ(b.read_timeout().unwrap(), vesh::None);
  b.set_read_timeout(Duration::from_millis(20)).unwrap();
  // The 4 bytes were already taken by read_exact, so the read finds nothing and gives up after 20
  // ms.
  EXPECT_EQ(b.read(buf).unwrap_err().kind(), ErrorKind::WouldBlock);
  EXPECT_EQ(error_text(b.set_write_timeout(Duration::ZERO).unwrap_err()),
            "InvalidInput cannot set a 0 duration timeout");
  // Non-blocking mode goes on before the timeout is removed, or the next read would wait without
  // end.
  b.set_nonblocking(true).unwrap();
  b.set_read_timeout(vesh::None).unwrap();
  EXPECT_EQ(b.read(buf).unwrap_err().kind(), ErrorKind::WouldBlock);
  EXPECT_TRUE(b.take_error().unwrap().is_none());

  // The clone shares a's socket and so notices the peer going away. Moving b into a variable of an
  // inner scope closes b's end at the closing brace, before the write.
  UnixStream clone = a.try_clone().unwrap();
  { UnixStream gone = std::move(b); }
  // A write to a closed peer is an error, not a signal.
  nusk::io::Result<usize> r = clone.write("x");
  EXPECT_EQ(r.unwrap_err().kind(), ErrorKind::BrokenPipe);
}

TEST_F(UnixTest, DatagramsWithTheirSenders) {
  std::string path = dir.join("dgram.sock");
  UnixDatagram server = UnixDatagram::bind(path).unwrap();
  UnixDatagram unbound = UnixDatagram::unbound().unwrap();
  EXPECT_EQ(render("{:?}"_f, unbound.local_addr().unwrap()), "(unnamed)");
  EXPECT_TRUE(unbound.local_addr().unwrap().is_unnamed());

  unbound.send_to("from nobody", path).unwrap();
  u8 buf[32];
  auto [n, from] = server.recv_from(buf).unwrap();
  EXPECT_EQ(text(buf, n), "from nobody");
  EXPECT_TRUE(from.is_unnamed());
  // A sender without a name gives None here, not an empty path.
  EXPECT_EQ(from.as_pathname(), vesh::None);

  std::string client_path = dir.join("client.sock");
  UnixDatagram named = UnixDatagram::bind(client_path).unwrap();
  named.send_to("short", path).unwrap();
  named.send_to("second", path).unwrap();
  // The slice takes 3 of the 5 bytes of "short" and the datagram stays queued, so the receive
  // below still gets it whole.
  auto [m, who] = server.peek_from(vesh::Slice<u8>(buf, 3)).unwrap();
  EXPECT_EQ(m, 3u);
  EXPECT_EQ(who.as_pathname(), vesh::Some(nusk::path::Path(client_path)));
  EXPECT_EQ(text(buf, server.recv(buf).unwrap()), "short");  // one datagram per receive
  EXPECT_EQ(text(buf, server.recv(buf).unwrap()), "second");

  named.connect(path).unwrap();
  // After connect the socket remembers its destination, so send takes no path.
  named.send("connected").unwrap();
  EXPECT_EQ(text(buf, server.recv(buf).unwrap()), "connected");
  SocketAddr peer = named.peer_addr().unwrap();
  EXPECT_EQ(peer.as_pathname(), vesh::Some(nusk::path::Path(path)));

  // The two sockets of a pair are connected from the start and can send without any address.
  auto [x, y] = UnixDatagram::pair().unwrap();
  x.send("p").unwrap();
  EXPECT_EQ(y.recv(buf).unwrap(), 1u);
  y.set_read_timeout(Duration::from_millis(20)).unwrap();
  EXPECT_EQ(y.recv(buf).unwrap_err().kind(), ErrorKind::WouldBlock);
}

TEST_F(UnixTest, AddressKindsAndDebugForms) {
  std::string path = dir.join("debug.sock");
  UnixListener listener = UnixListener::bind(path).unwrap();
  UnixStream client = UnixStream::connect(path).unwrap();
  // The expected form of a path address: the path in quotes, then its kind. Listener, stream and
  // iterator forms below all contain it.
  std::string quoted = "\"" + path + "\" (pathname)";
  EXPECT_EQ(render("{:?}"_f, listener.local_addr().unwrap()), quoted);
  // Only the first piece is a format, where {{ gives one brace. The closing " }" is added as a
  // plain string and is therefore written once.
  EXPECT_EQ(render("{:?}"_f, listener),
            render("UnixListener {{ fd: {}, local: "_f, listener.as_raw_fd()) + quoted + " }");
  EXPECT_EQ(render("{:?}"_f, client),
            render("UnixStream {{ fd: {}, local: (unnamed), peer: "_f, client.as_raw_fd()) + quoted + " }");
  EXPECT_EQ(render("{:?}"_f, listener.incoming()), "Incoming { listener: " + render("{:?}"_f, listener) + " }");
  // The client's connect succeeded without an accept because the kernel queues the connection on
  // the listener. It is taken from that queue only here.
  UnixStream accepted = std::move(listener.accept().unwrap().first);

  // Every byte of an abstract name is escaped; the leading NUL is not
  // part of the name.
  std::string name = "nusk-" + std::to_string(::getpid()) + std::string("\0\x01\"x", 4);
  UnixDatagram abstract = abstract_socket(name);
  SocketAddr a = abstract.local_addr().unwrap();
  // An abstract address is neither a path nor unnamed, so a caller has to test for all three
  // kinds.
  EXPECT_EQ(a.as_pathname(), vesh::None);
  EXPECT_FALSE(a.is_unnamed());
  ASSERT_TRUE(a.as_abstract_name().is_some());
  EXPECT_EQ(text(a.as_abstract_name()->as_ptr(), a.as_abstract_name()->len()), name);
  // The NUL is shown as \x00, the byte 1 as \x01 and the quote as \", while printable characters
  // such as x stay as they are.
  std::string shown = "\"nusk-" + std::to_string(::getpid()) + "\\x00\\x01\\\"x\" (abstract)";
  EXPECT_EQ(render("{:?}"_f, a), shown);
  EXPECT_EQ(render("{}"_f, a), shown);
  EXPECT_EQ(render("{:?}"_f, abstract), render("UnixDatagram {{ fd: {}, local: "_f, abstract.as_raw_fd()) + shown + " }");

  // A datagram to the abstract name arrives: the kernel's address is used
  // as it came.
  UnixDatagram sender = UnixDatagram::unbound().unwrap();
  // The address goes to the system call with its own length; a different length would name a
  // different abstract socket.
  EXPECT_EQ(::sendto(sender.as_raw_fd(), "a", 1, 0, a.as_sockaddr(), a.sockaddr_len()), 1);
  u8 buf[1];
  EXPECT_EQ(abstract.recv(buf).unwrap(), 1u);
}

TEST_F(UnixTest, AnAddressOfAnotherFamilyIsRefused) {
  sockaddr_un raw{};
  raw.sun_family = AF_INET;
  EXPECT_EQ(error_text(SocketAddr::from_parts(raw, sizeof raw).unwrap_err()),
            "InvalidInput file descriptor did not correspond to a Unix socket");
  // A length of 0 is a sender without a name.
  EXPECT_TRUE(SocketAddr::from_parts(raw, 0).unwrap().is_unnamed());
  // A length beyond the structure reads no further than the structure.
  sockaddr_un full{};
  full.sun_family = AF_UNIX;
  // Fills the path area to its last byte, leaving no NUL that could end the path.
  std::memset(full.sun_path, 'a', sizeof full.sun_path);
  SocketAddr big = SocketAddr::from_parts(full, 4096).unwrap();
  // The claimed 4096 bytes are limited to the structure, whose path area is 108 bytes. The last of
  // them counts as the terminator, which leaves 107.
  EXPECT_EQ(big.as_pathname()->as_bytes().len(), sizeof full.sun_path - 1);
}

TEST_F(UnixTest, IncomingAcceptsOnePerStep) {
  std::string path = dir.join("incoming.sock");
  UnixListener listener = UnixListener::bind(path).unwrap();
  std::thread clients([&] {
    // Each stream is a temporary that closes at the end of the statement. The byte it wrote stays
    // readable for the accepting side.
    for (int i = 0; i < 2; ++i) UnixStream::connect(path).unwrap().write_all("x").unwrap();
  });
  int seen = 0;
  for (const auto& conn : listener.incoming()) {
    u8 b;
    conn.unwrap().read_exact(vesh::Slice<u8>(&b, 1)).unwrap();
    // The iteration does not end by itself: without the break it would wait for a third connection
    // that never comes, and the join would not be reached.
    if (++seen == 2) break;
  }
  clients.join();
  UnixListener copy = listener.try_clone().unwrap();
  // The non-blocking flag belongs to the open socket and not to one descriptor, so setting it
  // through the copy also changes how listener behaves.
  copy.set_nonblocking(true).unwrap();
  EXPECT_EQ(listener.accept().unwrap_err().kind(), ErrorKind::WouldBlock);  // the same open socket
}
