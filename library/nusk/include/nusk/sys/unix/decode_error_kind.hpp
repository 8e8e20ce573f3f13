// `decode_error_kind`: the category of a Linux error number.
//
//   nusk::sys::unix::decode_error_kind(ENOENT);   // ErrorKind::NotFound
//   nusk::sys::unix::decode_error_kind(ENOSPC);   // ErrorKind::Other
//
// Only numbers that programs commonly react to get their own category;
// every other number, 0 and negative ones included, is `Other`, and the
// number itself stays available through io::Error::raw_os_error.
#pragma once

#include <errno.h>

#include "nusk/io/error_kind.hpp"
#include "vesh/primitives.hpp"

namespace nusk::sys::unix {

constexpr io::ErrorKind decode_error_kind(vesh::i32 errno_value) {
  using io::ErrorKind;
  switch (errno_value) {
    case EPERM:
    case EACCES:
      return ErrorKind::PermissionDenied;
    case ENOENT:
      return ErrorKind::NotFound;
    case EINTR:
      return ErrorKind::Interrupted;
    case EAGAIN:  // also EWOULDBLOCK
      return ErrorKind::WouldBlock;
    case EEXIST:
      return ErrorKind::AlreadyExists;
    case EINVAL:
      return ErrorKind::InvalidInput;
    case EPIPE:
      return ErrorKind::BrokenPipe;
    case EADDRINUSE:
      return ErrorKind::AddrInUse;
    case EADDRNOTAVAIL:
      return ErrorKind::AddrNotAvailable;
    case ECONNABORTED:
      return ErrorKind::ConnectionAborted;
    case ECONNRESET:
      return ErrorKind::ConnectionReset;
    case ENOTCONN:
      return ErrorKind::NotConnected;
    case ETIMEDOUT:
      return ErrorKind::TimedOut;
    case ECONNREFUSED:
      return ErrorKind::ConnectionRefused;
    default:
      return ErrorKind::Other;
  }
}

}  // namespace nusk::sys::unix
