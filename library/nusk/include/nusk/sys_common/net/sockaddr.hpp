// An address the kernel or the resolver wrote, as a SocketAddr.
//
//   ::sockaddr_storage storage;
//   ::socklen_t len = sizeof storage;
//   VORN_TRY(cvt(::getsockname(fd, reinterpret_cast<::sockaddr*>(&storage), &len)));
//   nusk::net::SocketAddr a = VORN_TRY(nusk::sys_common::net::sockaddr_to_addr(storage, len));
//
// The family field decides: AF_INET and AF_INET6 give the two variants (a
// length too short for the structure is a broken promise of the caller and
// panics); any other family fails with InvalidInput "invalid argument".
#pragma once

#include <sys/socket.h>

#include "nusk/io/error.hpp"
#include "nusk/net/socket_addr.hpp"
#include "vesh/config.hpp"
#include "vesh/primitives.hpp"

namespace nusk::sys_common::net {

VORN_EXPORT io::Result<nusk::net::SocketAddr> sockaddr_to_addr(const ::sockaddr_storage& storage, vesh::usize len);

// getsockname or getpeername (`call`) of `fd` into a full-size storage,
// converted as above.
VORN_EXPORT io::Result<nusk::net::SocketAddr> sockname(int (*call)(int, ::sockaddr*, ::socklen_t*), int fd);

}  // namespace nusk::sys_common::net
