// `Socket`: the owner of one socket descriptor, closed when it is dropped.
// TCP, UDP and Unix-domain sockets are built on it.
//
//   using nusk::sys::unix::net::Socket;
//   Socket s = VORN_TRY(Socket::new_(addr, SOCK_STREAM));      // AF_INET or AF_INET6 by addr
//   VORN_TRY(s.connect_timeout(addr, Duration::from_secs(1)));
//   vesh::usize n = VORN_TRY(s.write(bytes));                  // send with MSG_NOSIGNAL
//   VORN_TRY(s.set_timeout(Duration::from_millis(500), SO_RCVTIMEO));
//
// Every socket is created, accepted and duplicated close-on-exec. Writes
// never raise SIGPIPE: a peer that has gone gives BrokenPipe. Transfers are
// one system call each and are not retried, as those of FileDesc; accept is
// retried after EINTR. The operations are const: threads may share a
// socket.
#pragma once

#include <sys/socket.h>

#include <utility>

#include "nusk/io/error.hpp"
#include "nusk/io/io_slice.hpp"
#include "nusk/net/shutdown.hpp"
#include "nusk/net/socket_addr.hpp"
#include "nusk/sys/unix/fd.hpp"
#include "vesh/config.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"
#include "vesh/time/duration.hpp"

namespace nusk::sys::unix::net {

using vesh::i32;
using vesh::u8;
using vesh::usize;
using vesh::time::Duration;

class Socket {
 public:
  // Takes ownership of `fd`.
  explicit Socket(fd::FileDesc fd) : fd_(std::move(fd)) {}

  // A socket of `type` (SOCK_STREAM, SOCK_DGRAM) in the family of `addr`.
  VORN_EXPORT static io::Result<Socket> new_(const nusk::net::SocketAddr& addr, int type);
  VORN_EXPORT static io::Result<Socket> new_raw(int family, int type);
  // Two connected sockets.
  VORN_EXPORT static io::Result<std::pair<Socket, Socket>> new_pair(int family, int type);

  // Connects, waiting at most `timeout` for the connection to be made: the
  // refusal of a closed port is the socket's own error, not a time-out. A
  // zero timeout fails with InvalidInput (after the attempt has begun). The
  // socket is blocking again afterwards.
  VORN_EXPORT io::Result<void> connect_timeout(const nusk::net::SocketAddr& addr, Duration timeout) const;
  // accept4 into `storage`, whose size `len` holds and receives.
  VORN_EXPORT io::Result<Socket> accept(::sockaddr* storage, ::socklen_t* len) const;
  io::Result<Socket> duplicate() const {
    return fd_.duplicate().map([](fd::FileDesc fd) { return Socket(std::move(fd)); });
  }

  // recv with no flags; with MSG_PEEK, leaving the data to be read again.
  VORN_EXPORT io::Result<usize> read(vesh::Slice<u8> buf) const;
  VORN_EXPORT io::Result<usize> peek(vesh::Slice<u8> buf) const;
  io::Result<usize> read_vectored(vesh::Slice<io::IoSliceMut> bufs) const { return fd_.read_vectored(bufs); }
  // recvfrom with `flags` into `storage`, whose size `len` holds and
  // receives.
  VORN_EXPORT io::Result<usize> recv_from_with_flags(vesh::Slice<u8> buf, int flags, ::sockaddr* storage,
                                                     ::socklen_t* len) const;
  // The sender of an IPv4 or IPv6 datagram as well.
  VORN_EXPORT io::Result<std::pair<usize, nusk::net::SocketAddr>> recv_from(vesh::Slice<u8> buf) const;
  VORN_EXPORT io::Result<std::pair<usize, nusk::net::SocketAddr>> peek_from(vesh::Slice<u8> buf) const;

  // send, and sendmsg for the vectored form (at most 1024 buffers), both
  // with MSG_NOSIGNAL.
  VORN_EXPORT io::Result<usize> write(vesh::Slice<const u8> buf) const;
  VORN_EXPORT io::Result<usize> write_vectored(vesh::Slice<const io::IoSlice> bufs) const;
  VORN_EXPORT io::Result<usize> send_to(vesh::Slice<const u8> buf, const ::sockaddr* addr, ::socklen_t len) const;

  // SO_RCVTIMEO or SO_SNDTIMEO (`kind`). None waits without limit; a zero
  // duration fails with InvalidInput; one below a microsecond becomes one
  // microsecond, so it never turns into an unlimited wait.
  VORN_EXPORT io::Result<void> set_timeout(vesh::Option<Duration> timeout, int kind) const;
  VORN_EXPORT io::Result<vesh::Option<Duration>> timeout(int kind) const;

  VORN_EXPORT io::Result<void> shutdown(nusk::net::Shutdown how) const;
  VORN_EXPORT io::Result<void> set_nodelay(bool nodelay) const;
  VORN_EXPORT io::Result<bool> nodelay() const;
  io::Result<void> set_nonblocking(bool nonblocking) const { return fd_.set_nonblocking(nonblocking); }
  // The pending error (SO_ERROR), cleared by reading it; none for 0.
  VORN_EXPORT io::Result<vesh::Option<io::Error>> take_error() const;

  i32 as_raw_fd() const { return fd_.raw(); }
  const fd::FileDesc& as_inner() const& { return fd_; }
  const fd::FileDesc& as_inner() && = delete;
  fd::FileDesc into_inner() && { return std::move(fd_); }

 private:
  fd::FileDesc fd_;
};

}  // namespace nusk::sys::unix::net
