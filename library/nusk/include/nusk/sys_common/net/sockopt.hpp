// Socket options of any type: `setsockopt` and `getsockopt` over a Socket.
//
//   using namespace nusk::sys_common::net;
//   VORN_TRY(setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, int{1}));
//   int on = VORN_TRY(getsockopt<int>(sock, IPPROTO_TCP, TCP_NODELAY));
//
// A getter asks for exactly sizeof(T) bytes and panics with the equality
// assertion when the kernel reports another length: the value would be
// partly unset or the option is not of type T.
#pragma once

#include <sys/socket.h>

#include "nusk/io/error.hpp"
#include "nusk/sys/unix/cvt.hpp"
#include "nusk/sys/unix/net/socket.hpp"
#include "vesh/panicking/assert_failed.hpp"
#include "vesh/primitives.hpp"
#include "vesh/result.hpp"

namespace nusk::sys_common::net {

template <class T>
io::Result<void> setsockopt(const sys::unix::net::Socket& sock, int level, int name, const T& value) {
  VORN_TRY(sys::unix::cvt(::setsockopt(sock.as_raw_fd(), level, name, &value, sizeof(T))));
  return vesh::Ok();
}

template <class T>
io::Result<T> getsockopt(const sys::unix::net::Socket& sock, int level, int name) {
  T value{};
  ::socklen_t len = sizeof(T);
  VORN_TRY(sys::unix::cvt(::getsockopt(sock.as_raw_fd(), level, name, &value, &len)));
  vesh::panicking::assert_eq(static_cast<vesh::usize>(len), sizeof(T));
  return vesh::Ok(value);
}

}  // namespace nusk::sys_common::net
