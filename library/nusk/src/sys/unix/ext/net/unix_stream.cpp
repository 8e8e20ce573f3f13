// Connecting, pairs, addresses, credentials, the shared loops and the Debug
// form of a Unix-domain stream.

#include "nusk/sys/unix/ext/net/unix_stream.hpp"

#include <sys/socket.h>

#include "nusk/sys/unix/cvt.hpp"
#include "nusk/sys_common/net/sockopt.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/num.hpp"

namespace nusk::sys::unix::ext::net {

namespace {

// Gives Unix-domain streams their connection set-up, address and credential queries, and bulk
// reads and writes. Connecting turns the path into a socket address first, then opens the socket.
// The bulk methods hold no loop of their own: they wrap the stream with these two helpers and pass
// it to the generic io::detail routines.
io::ReadRef reader(const UnixStream& s) { return io::ReadRef(const_cast<UnixStream&>(s)); }
// The cast is needed because the wrapper takes a mutable stream while the methods that use it are
// const.
io::WriteRef writer(const UnixStream& s) { return io::WriteRef(const_cast<UnixStream&>(s)); }

}  // namespace

io::Result<UnixStream> UnixStream::_connect(path::Path path) {
  auto [addr, len] = VORN_TRY(sockaddr_un(path));
  // The socket closes when it goes out of scope on an error.
  Socket sock = VORN_TRY(Socket::new_raw(AF_UNIX, SOCK_STREAM));
  // The length from sockaddr_un is passed, not the structure's size, so that the kernel sees where
  // the path ends.
  VORN_TRY(cvt(::connect(sock.as_raw_fd(), reinterpret_cast<const ::sockaddr*>(&addr), len)));
  return vesh::Ok(UnixStream(std::move(sock)));
}

// Both ends are connected from the start, without a path or a listener.
io::Result<std::pair<UnixStream, UnixStream>> UnixStream::pair() {
  auto [a, b] = VORN_TRY(Socket::new_pair(AF_UNIX, SOCK_STREAM));
  return vesh::Ok(std::pair<UnixStream, UnixStream>(UnixStream(std::move(a)), UnixStream(std::move(b))));
}

io::Result<SocketAddr> UnixStream::local_addr() const {
  return SocketAddr::new_([&](::sockaddr* a, ::socklen_t* l) { return cvt(::getsockname(as_raw_fd(), a, l)); });
}

// A peer that never bound a path, as is usual for clients, is reported as unnamed.
io::Result<SocketAddr> UnixStream::peer_addr() const {
  return SocketAddr::new_([&](::sockaddr* a, ::socklen_t* l) { return cvt(::getpeername(as_raw_fd(), a, l)); });
}

// Asks the kernel, not the peer, so the peer cannot choose the values. They date from when the
// connection was made, and the process may since have changed its user or ended.
io::Result<UCred> UnixStream::peer_cred() const {
  ::ucred raw{};
  ::socklen_t len = sizeof raw;
  VORN_TRY(cvt(::getsockopt(as_raw_fd(), SOL_SOCKET, SO_PEERCRED, &raw, &len)));
  // The record is fixed; another size would leave it partly unset. There
  // is no system error to report then.
  if (len != sizeof raw) return vesh::Err(io::Error(io::ErrorKind::Other));
  return vesh::Ok(UCred{raw.uid, raw.gid, vesh::Option<vesh::i32>(raw.pid)});
}

// End of stream comes only when the peer closes or shuts down its writing side; until then a
// blocking socket keeps the caller here.
io::Result<usize> UnixStream::read_to_end(pilv::Vec<u8>& buf) const {
  return io::detail::default_read_to_end(reader(*this), buf);
}
io::Result<usize> UnixStream::read_to_string(pilv::String& buf) const {
  return io::detail::default_read_to_string(reader(*this), buf);
}
// One read on a stream may return fewer bytes than asked for, hence the looping routine.
io::Result<void> UnixStream::read_exact(vesh::Slice<u8> buf) const {
  return io::detail::default_read_exact(reader(*this), buf);
}
// A single write may likewise take only part of the buffer.
io::Result<void> UnixStream::write_all(vesh::ByteSlice buf) const {
  return io::detail::default_write_all(writer(*this), buf);
}
io::Result<void> UnixStream::write_all_vectored(vesh::Slice<io::IoSlice> bufs) const {
  return io::detail::default_write_all_vectored(writer(*this), bufs);
}
io::Result<void> UnixStream::write_fmt(const vesh::fmt::Arguments& args) const {
  return io::detail::default_write_fmt(writer(*this), args);
}

vesh::fmt::Result UnixStream::debug(vesh::fmt::Formatter& f) const {
  vesh::fmt::builders::DebugStruct d = f.debug_struct("UnixStream");
  d.field("fd", as_raw_fd());
  // Each address is looked up afresh when printing, and one that cannot be had is left out.
  io::Result<SocketAddr> local = local_addr();
  if (local.is_ok()) d.field("local", local.value_unchecked());
  io::Result<SocketAddr> peer = peer_addr();
  if (peer.is_ok()) d.field("peer", peer.value_unchecked());
  return d.finish();
}

}  // namespace nusk::sys::unix::ext::net
