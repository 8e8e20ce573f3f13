// `TcpStream`: a TCP connection, closed when it is dropped.
//
//   using nusk::net::TcpStream;
//   TcpStream s = VORN_TRY(TcpStream::connect("127.0.0.1:8080"));   // anything ToSocketAddrs takes
//   TcpStream t = VORN_TRY(TcpStream::connect("localhost", 8080));  // host and port
//   VORN_TRY(s.write_all("ping\n"));
//   vesh::u8 buf[64];
//   vesh::usize n = VORN_TRY(s.read(buf));              // 0 when the peer has shut its side
//   VORN_TRY(s.set_read_timeout(Duration::from_secs(2)));   // reads then fail with WouldBlock
//   VORN_TRY(s.shutdown(nusk::net::Shutdown::Write));
//   TcpStream u = VORN_TRY(TcpStream::connect_timeout(addr, Duration::from_millis(500)));
//   // Debug "TcpStream { addr: 127.0.0.1:50412, peer: 127.0.0.1:8080, fd: 3 }"
//
// A stream is a reader and a writer (nusk/io/read.hpp, write.hpp). Its
// operations are const and may be used from several threads at once: each
// is one system call (or one of the shared loops), and the library adds no
// locking. Writes never raise SIGPIPE; a peer that has closed gives
// BrokenPipe. connect tries each address in order and reports the last
// error when none connects. A zero duration is refused by connect_timeout
// and by the timeout setters with InvalidInput "cannot set a 0 duration
// timeout"; a timeout below a microsecond is kept as one microsecond.
#pragma once

#include <utility>

#include "nusk/io/error.hpp"
#include "nusk/io/io_slice.hpp"
#include "nusk/io/read.hpp"
#include "nusk/io/write.hpp"
#include "nusk/net/shutdown.hpp"
#include "nusk/net/socket_addr.hpp"
#include "nusk/net/to_socket_addrs.hpp"
#include "nusk/sys_common/net/tcp_stream.hpp"
#include "pilv/string.hpp"
#include "pilv/vec.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/format_args.hpp"
#include "vesh/fmt/format_string.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"
#include "vesh/time/duration.hpp"

namespace nusk::net {

using vesh::usize;
using vesh::time::Duration;

class TcpStream : public io::Read<TcpStream>, public io::Write<TcpStream> {
 public:
  explicit TcpStream(sys_common::net::TcpStream inner) : inner_(std::move(inner)) {}

  // Connected to the first of the addresses `addr` names that accepts.
  template <ToSocketAddrs A>
  static io::Result<TcpStream> connect(const A& addr) {
    return detail::each_addr(addr, [](const SocketAddr& a) -> io::Result<TcpStream> {
      return sys_common::net::TcpStream::connect(a).map(
          [](sys_common::net::TcpStream s) { return TcpStream(std::move(s)); });
    });
  }
  template <detail::Host H, detail::PortNumber P>
  static io::Result<TcpStream> connect(const H& host, P port) {
    return connect(std::pair<const H&, P>(host, port));
  }
  // Waits at most `timeout` for the connection; a closed port fails with
  // the refusal, not a time-out. One address only: a list would need the
  // time divided among its entries.
  static io::Result<TcpStream> connect_timeout(const SocketAddr& addr, Duration timeout) {
    return sys_common::net::TcpStream::connect_timeout(addr, timeout).map(
        [](sys_common::net::TcpStream s) { return TcpStream(std::move(s)); });
  }

  io::Result<SocketAddr> peer_addr() const { return inner_.peer_addr(); }
  io::Result<SocketAddr> local_addr() const { return inner_.socket_addr(); }
  io::Result<void> shutdown(Shutdown how) const { return inner_.shutdown(how); }
  // A second descriptor for the same connection.
  io::Result<TcpStream> try_clone() const {
    return inner_.duplicate().map([](sys_common::net::TcpStream s) { return TcpStream(std::move(s)); });
  }

  // None blocks without limit; after a timeout a read or write fails with
  // WouldBlock.
  io::Result<void> set_read_timeout(vesh::Option<Duration> timeout) const { return inner_.set_read_timeout(timeout); }
  io::Result<void> set_write_timeout(vesh::Option<Duration> timeout) const {
    return inner_.set_write_timeout(timeout);
  }
  io::Result<vesh::Option<Duration>> read_timeout() const { return inner_.read_timeout(); }
  io::Result<vesh::Option<Duration>> write_timeout() const { return inner_.write_timeout(); }

  // Reads without taking the bytes off the stream.
  io::Result<usize> peek(vesh::Slice<u8> buf) const { return inner_.peek(buf); }
  io::Result<void> set_nodelay(bool nodelay) const { return inner_.set_nodelay(nodelay); }
  io::Result<bool> nodelay() const { return inner_.nodelay(); }
  io::Result<void> set_ttl(vesh::u32 ttl) const { return inner_.set_ttl(ttl); }
  io::Result<vesh::u32> ttl() const { return inner_.ttl(); }
  // The pending error of the socket, cleared by reading it.
  io::Result<vesh::Option<io::Error>> take_error() const { return inner_.take_error(); }
  io::Result<void> set_nonblocking(bool nonblocking) const { return inner_.set_nonblocking(nonblocking); }

  io::Result<usize> read(vesh::Slice<u8> buf) const { return inner_.read(buf); }
  io::Result<usize> read_vectored(vesh::Slice<io::IoSliceMut> bufs) const { return inner_.read_vectored(bufs); }
  bool is_read_vectored() const { return true; }
  // The kernel writes every byte it reports, so buffers need no zeroing.
  io::Initializer initializer() const { return io::Initializer::nop(); }
  VORN_EXPORT io::Result<usize> read_to_end(pilv::Vec<u8>& buf) const;
  VORN_EXPORT io::Result<usize> read_to_string(pilv::String& buf) const;
  VORN_EXPORT io::Result<void> read_exact(vesh::Slice<u8> buf) const;
  io::Result<usize> write(vesh::ByteSlice buf) const { return inner_.write(buf); }
  io::Result<usize> write_vectored(vesh::Slice<const io::IoSlice> bufs) const { return inner_.write_vectored(bufs); }
  bool is_write_vectored() const { return true; }
  // Nothing is buffered here.
  io::Result<void> flush() const { return vesh::Ok(); }
  VORN_EXPORT io::Result<void> write_all(vesh::ByteSlice buf) const;
  VORN_EXPORT io::Result<void> write_all_vectored(vesh::Slice<io::IoSlice> bufs) const;
  VORN_EXPORT io::Result<void> write_fmt(const vesh::fmt::Arguments& args) const;
  template <vesh::fmt::FixedString S, class... Args>
  io::Result<void> write_fmt(const vesh::fmt::FormatString<S>& fs, const Args&... args) const {
    return write_fmt(vesh::fmt::format_args(fs, args...).as_arguments());
  }

  int as_raw_fd() const { return inner_.socket().as_raw_fd(); }
  // Gives the descriptor up without closing it.
  int into_raw_fd() && { return std::move(inner_).into_socket().into_inner().into_raw(); }
  // Takes ownership of `fd`, which must be a connected stream socket.
  static TcpStream from_raw_fd(int fd) {
    return TcpStream(sys_common::net::TcpStream(sys::unix::net::Socket(sys::unix::fd::FileDesc(fd))));
  }
  const sys_common::net::TcpStream& as_inner() const& { return inner_; }
  const sys_common::net::TcpStream& as_inner() && = delete;
  sys_common::net::TcpStream into_inner() && { return std::move(inner_); }

  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return inner_.debug(f); }

 private:
  sys_common::net::TcpStream inner_;
};

}  // namespace nusk::net
