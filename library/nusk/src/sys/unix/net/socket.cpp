// Creation, transfers, the timed connect and the options of a socket.

#include "nusk/sys/unix/net/socket.hpp"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <limits>

#include "nusk/sys/unix/cvt.hpp"
#include "nusk/sys_common/net/sockaddr.hpp"
#include "nusk/sys_common/net/sockopt.hpp"
#include "nusk/time/instant.hpp"

namespace nusk::sys::unix::net {

namespace {

using nusk::sys_common::net::getsockopt;
using nusk::sys_common::net::setsockopt;
using vesh::u64;

// As for every descriptor: a larger count would not fit the signed result
// of the call, and more than IOV_MAX buffers make the call fail.
constexpr usize TRANSFER_LIMIT = static_cast<usize>(std::numeric_limits<ssize_t>::max());
constexpr usize MAX_IOV = 1024;

usize clamp(usize n, usize limit) { return n < limit ? n : limit; }

io::Result<usize> count(ssize_t n) {
  if (VORN_UNLIKELY(n == -1)) return vesh::Err(io::Error::last_os_error());
  return vesh::Ok(static_cast<usize>(n));
}

io::Error zero_timeout() { return io::Error(io::ErrorKind::InvalidInput, "cannot set a 0 duration timeout"); }

io::Result<std::pair<usize, nusk::net::SocketAddr>> recv_from_ip(const Socket& s, vesh::Slice<u8> buf, int flags) {
  ::sockaddr_storage storage{};
  ::socklen_t len = sizeof storage;
  usize n = VORN_TRY(s.recv_from_with_flags(buf, flags, reinterpret_cast<::sockaddr*>(&storage), &len));
  nusk::net::SocketAddr from = VORN_TRY(sys_common::net::sockaddr_to_addr(storage, len));
  return vesh::Ok(std::pair<usize, nusk::net::SocketAddr>(n, from));
}

// What poll waits for: the rest of the timeout in milliseconds, at least 1
// (a rest below a millisecond must not turn into a poll that returns at
// once and spins) and at most what poll takes.
int poll_millis(Duration remaining) {
  u64 ms;
  if (__builtin_mul_overflow(remaining.as_secs(), u64{1000}, &ms) ||
      __builtin_add_overflow(ms, u64{remaining.subsec_nanos() / 1'000'000}, &ms))
    ms = ~u64{0};
  if (ms == 0) ms = 1;
  constexpr u64 MAX = static_cast<u64>(std::numeric_limits<int>::max());
  return static_cast<int>(ms < MAX ? ms : MAX);
}

}  // namespace

io::Result<Socket> Socket::new_(const nusk::net::SocketAddr& addr, int type) {
  return new_raw(addr.is_ipv6() ? AF_INET6 : AF_INET, type);
}

io::Result<Socket> Socket::new_raw(int family, int type) {
  int fd = VORN_TRY(cvt(::socket(family, type | SOCK_CLOEXEC, 0)));
  return vesh::Ok(Socket(fd::FileDesc(fd)));
}

io::Result<std::pair<Socket, Socket>> Socket::new_pair(int family, int type) {
  int fds[2];
  VORN_TRY(cvt(::socketpair(family, type | SOCK_CLOEXEC, 0, fds)));
  return vesh::Ok(std::pair<Socket, Socket>(Socket(fd::FileDesc(fds[0])), Socket(fd::FileDesc(fds[1]))));
}

io::Result<void> Socket::connect_timeout(const nusk::net::SocketAddr& addr, Duration timeout) const {
  VORN_TRY(set_nonblocking(true));
  io::Result<int> started = cvt(::connect(as_raw_fd(), addr.as_sockaddr(), addr.sockaddr_len()));
  VORN_TRY(set_nonblocking(false));
  if (started.is_ok()) return vesh::Ok();
  io::Error error = std::move(started).unwrap_err();
  if (error.raw_os_error() != vesh::Some(EINPROGRESS)) return vesh::Err(std::move(error));

  if (timeout == Duration::ZERO) return vesh::Err(zero_timeout());
  ::pollfd pfd{as_raw_fd(), POLLOUT, 0};
  nusk::time::Instant start = nusk::time::Instant::now();
  for (;;) {
    Duration elapsed = start.elapsed();
    if (elapsed >= timeout) return vesh::Err(io::Error(io::ErrorKind::TimedOut, "connection timed out"));
    int ready = ::poll(&pfd, 1, poll_millis(timeout - elapsed));
    if (ready == -1) {
      io::Error e = io::Error::last_os_error();
      if (e.kind() != io::ErrorKind::Interrupted) return vesh::Err(std::move(e));
      continue;
    }
    // Nothing yet: the time check above decides whether to wait again.
    if (ready == 0) continue;
    // The kernel reports a refused or failed connection as writable with
    // an error and a hang-up; the error is the socket's own.
    if ((pfd.revents & POLLHUP) != 0) {
      vesh::Option<io::Error> pending = VORN_TRY(take_error());
      if (pending.is_some()) return vesh::Err(std::move(*pending));
      return vesh::Err(io::Error(io::ErrorKind::Other, "no error set after POLLHUP"));
    }
    return vesh::Ok();
  }
}

io::Result<Socket> Socket::accept(::sockaddr* storage, ::socklen_t* len) const {
  int fd = VORN_TRY(cvt_r([&] { return ::accept4(as_raw_fd(), storage, len, SOCK_CLOEXEC); }));
  return vesh::Ok(Socket(fd::FileDesc(fd)));
}

io::Result<usize> Socket::read(vesh::Slice<u8> buf) const {
  return count(::recv(as_raw_fd(), buf.as_ptr(), clamp(buf.len(), TRANSFER_LIMIT), 0));
}

io::Result<usize> Socket::peek(vesh::Slice<u8> buf) const {
  return count(::recv(as_raw_fd(), buf.as_ptr(), clamp(buf.len(), TRANSFER_LIMIT), MSG_PEEK));
}

io::Result<usize> Socket::recv_from_with_flags(vesh::Slice<u8> buf, int flags, ::sockaddr* storage,
                                               ::socklen_t* len) const {
  return count(::recvfrom(as_raw_fd(), buf.as_ptr(), clamp(buf.len(), TRANSFER_LIMIT), flags, storage, len));
}

io::Result<std::pair<usize, nusk::net::SocketAddr>> Socket::recv_from(vesh::Slice<u8> buf) const {
  return recv_from_ip(*this, buf, 0);
}

io::Result<std::pair<usize, nusk::net::SocketAddr>> Socket::peek_from(vesh::Slice<u8> buf) const {
  return recv_from_ip(*this, buf, MSG_PEEK);
}

io::Result<usize> Socket::write(vesh::Slice<const u8> buf) const {
  return count(::send(as_raw_fd(), buf.as_ptr(), clamp(buf.len(), TRANSFER_LIMIT), MSG_NOSIGNAL));
}

io::Result<usize> Socket::write_vectored(vesh::Slice<const io::IoSlice> bufs) const {
  // writev has no way to keep SIGPIPE away from a program that has not
  // ignored it; sendmsg takes the same buffers and MSG_NOSIGNAL.
  ::msghdr msg{};
  // IoSlice has the layout of iovec; sendmsg only reads the buffers.
  msg.msg_iov = const_cast<::iovec*>(reinterpret_cast<const ::iovec*>(bufs.as_ptr()));
  msg.msg_iovlen = clamp(bufs.len(), MAX_IOV);
  return count(::sendmsg(as_raw_fd(), &msg, MSG_NOSIGNAL));
}

io::Result<usize> Socket::send_to(vesh::Slice<const u8> buf, const ::sockaddr* addr, ::socklen_t len) const {
  return count(::sendto(as_raw_fd(), buf.as_ptr(), clamp(buf.len(), TRANSFER_LIMIT), MSG_NOSIGNAL, addr, len));
}

io::Result<void> Socket::set_timeout(vesh::Option<Duration> timeout, int kind) const {
  // {0, 0} is how the kernel spells "no limit".
  ::timeval tv{0, 0};
  if (timeout.is_some()) {
    Duration d = *timeout;
    if (d == Duration::ZERO) return vesh::Err(zero_timeout());
    constexpr u64 MAX_SECS = static_cast<u64>(std::numeric_limits<::time_t>::max());
    tv.tv_sec = static_cast<::time_t>(d.as_secs() < MAX_SECS ? d.as_secs() : MAX_SECS);
    tv.tv_usec = static_cast<::suseconds_t>(d.subsec_nanos() / 1000);
    if (tv.tv_sec == 0 && tv.tv_usec == 0) tv.tv_usec = 1;
  }
  return setsockopt(*this, SOL_SOCKET, kind, tv);
}

io::Result<vesh::Option<Duration>> Socket::timeout(int kind) const {
  ::timeval tv = VORN_TRY(getsockopt<::timeval>(*this, SOL_SOCKET, kind));
  if (tv.tv_sec == 0 && tv.tv_usec == 0) return vesh::Ok(vesh::Option<Duration>());
  return vesh::Ok(vesh::Option<Duration>(
      Duration(static_cast<u64>(tv.tv_sec), static_cast<vesh::u32>(tv.tv_usec) * 1000)));
}

io::Result<void> Socket::shutdown(nusk::net::Shutdown how) const {
  VORN_TRY(cvt(::shutdown(as_raw_fd(), static_cast<int>(how))));
  return vesh::Ok();
}

io::Result<void> Socket::set_nodelay(bool nodelay) const {
  return setsockopt(*this, IPPROTO_TCP, TCP_NODELAY, int{nodelay ? 1 : 0});
}

io::Result<bool> Socket::nodelay() const {
  int raw = VORN_TRY(getsockopt<int>(*this, IPPROTO_TCP, TCP_NODELAY));
  return vesh::Ok(raw != 0);
}

io::Result<vesh::Option<io::Error>> Socket::take_error() const {
  int raw = VORN_TRY(getsockopt<int>(*this, SOL_SOCKET, SO_ERROR));
  if (raw == 0) return vesh::Ok(vesh::Option<io::Error>());
  return vesh::Ok(vesh::Option<io::Error>(io::Error::from_raw_os_error(raw)));
}

}  // namespace nusk::sys::unix::net
