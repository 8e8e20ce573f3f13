// Addresses written by the kernel or the resolver, as SocketAddr values.

#include "nusk/sys_common/net/sockaddr.hpp"

#include <netinet/in.h>

#include <cstring>

#include "nusk/sys/unix/cvt.hpp"
#include "vesh/panicking.hpp"

namespace nusk::sys_common::net {

// Turns socket addresses in their C form into SocketAddr values, choosing by ss_family. sockname
// gets such an address from a getsockname-like call and sends it through the same conversion. The
// length must cover the family's whole structure: a shorter one panics, while a family other than
// AF_INET and AF_INET6 is an InvalidInput error.
io::Result<nusk::net::SocketAddr> sockaddr_to_addr(const ::sockaddr_storage& storage, vesh::usize len) {
  switch (storage.ss_family) {
    case AF_INET: {
      if (len < sizeof(::sockaddr_in))
        vesh::panicking::panic("assertion failed: len as usize >= mem::size_of::<c::sockaddr_in>()");
      ::sockaddr_in in;
      std::memcpy(&in, &storage, sizeof in);
      return vesh::Ok(nusk::net::SocketAddr(nusk::net::SocketAddrV4(in)));
    }
    case AF_INET6: {
      if (len < sizeof(::sockaddr_in6))
        vesh::panicking::panic("assertion failed: len as usize >= mem::size_of::<c::sockaddr_in6>()");
      ::sockaddr_in6 in6;
      std::memcpy(&in6, &storage, sizeof in6);
      return vesh::Ok(nusk::net::SocketAddr(nusk::net::SocketAddrV6(in6)));
    }
    default:
      return vesh::Err(io::Error(io::ErrorKind::InvalidInput, "invalid argument"));
  }
}

io::Result<nusk::net::SocketAddr> sockname(int (*call)(int, ::sockaddr*, ::socklen_t*), int fd) {
  ::sockaddr_storage storage{};
  ::socklen_t len = sizeof storage;
  // len goes in as the room in storage and comes back as the size of the address, which the
  // conversion then checks.
  VORN_TRY(sys::unix::cvt(call(fd, reinterpret_cast<::sockaddr*>(&storage), &len)));
  return sockaddr_to_addr(storage, len);
}

}  // namespace nusk::sys_common::net
