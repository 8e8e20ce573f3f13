// `UnixStream`: a connected Unix-domain stream socket, closed when it is
// dropped.
//
//   using nusk::sys::unix::ext::net::UnixStream;     // also nusk::os::unix::net
//   UnixStream s = VORN_TRY(UnixStream::connect("/run/app.sock"));
//   VORN_TRY(s.write_all("ping\n"));
//   auto [a, b] = VORN_TRY(UnixStream::pair());      // two connected ends
//   UCred who = VORN_TRY(s.peer_cred());             // the peer's uid, gid and pid
//   // Debug "UnixStream { fd: 3, local: (unnamed), peer: \"/run/app.sock\" (pathname) }"
//
// A stream is a reader and a writer. Its operations are const and may be
// used from several threads at once; writes never raise SIGPIPE. The
// timeouts follow the rules of nusk::net::TcpStream (a zero duration is
// refused, one below a microsecond kept as one microsecond).
#pragma once

#include <sys/socket.h>

#include <utility>

#include "nusk/io/error.hpp"
#include "nusk/io/io_slice.hpp"
#include "nusk/io/read.hpp"
#include "nusk/io/write.hpp"
#include "nusk/net/shutdown.hpp"
#include "nusk/path/path.hpp"
#include "nusk/sys/unix/ext/net/socket_addr.hpp"
#include "nusk/sys/unix/ext/net/ucred.hpp"
#include "nusk/sys/unix/net/socket.hpp"
#include "pilv/string.hpp"
#include "pilv/vec.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/format_args.hpp"
#include "vesh/fmt/format_string.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"
#include "vesh/slice/byte_slice.hpp"
#include "vesh/time/duration.hpp"

namespace nusk::sys::unix::ext::net {

using sys::unix::net::Socket;
using vesh::time::Duration;

class UnixStream : public io::Read<UnixStream>, public io::Write<UnixStream> {
 public:
  explicit UnixStream(Socket inner) : inner_(std::move(inner)) {}

  // Connected to the socket at `path`; a bad path fails before any socket
  // is made.
  template <path::AsPath P>
  static io::Result<UnixStream> connect(const P& path) {
    return _connect(path::as_path(path));
  }
  VORN_EXPORT static io::Result<UnixStream> _connect(path::Path path);
  // Two streams connected to each other.
  VORN_EXPORT static io::Result<std::pair<UnixStream, UnixStream>> pair();

  io::Result<UnixStream> try_clone() const {
    return inner_.duplicate().map([](Socket s) { return UnixStream(std::move(s)); });
  }
  VORN_EXPORT io::Result<SocketAddr> local_addr() const;
  VORN_EXPORT io::Result<SocketAddr> peer_addr() const;
  VORN_EXPORT io::Result<UCred> peer_cred() const;

  io::Result<void> set_read_timeout(vesh::Option<Duration> t) const { return inner_.set_timeout(t, SO_RCVTIMEO); }
  io::Result<void> set_write_timeout(vesh::Option<Duration> t) const { return inner_.set_timeout(t, SO_SNDTIMEO); }
  io::Result<vesh::Option<Duration>> read_timeout() const { return inner_.timeout(SO_RCVTIMEO); }
  io::Result<vesh::Option<Duration>> write_timeout() const { return inner_.timeout(SO_SNDTIMEO); }
  io::Result<void> set_nonblocking(bool nonblocking) const { return inner_.set_nonblocking(nonblocking); }
  io::Result<vesh::Option<io::Error>> take_error() const { return inner_.take_error(); }
  io::Result<void> shutdown(nusk::net::Shutdown how) const { return inner_.shutdown(how); }
  io::Result<usize> peek(vesh::Slice<u8> buf) const { return inner_.peek(buf); }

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

  int as_raw_fd() const { return inner_.as_raw_fd(); }
  int into_raw_fd() && { return std::move(inner_).into_inner().into_raw(); }
  // Takes ownership of `fd`, which must be a connected Unix stream socket.
  static UnixStream from_raw_fd(int fd) { return UnixStream(Socket(fd::FileDesc(fd))); }
  const Socket& as_inner() const& { return inner_; }
  const Socket& as_inner() && = delete;
  Socket into_inner() && { return std::move(inner_); }

  // "UnixStream" with "fd", and "local" and "peer" when they can be read.
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

 private:
  Socket inner_;
};

}  // namespace nusk::sys::unix::ext::net
