// `LookupHost`: the addresses the C library's resolver gives for a host
// name, and `cvt_gai`, the resolver's status as an I/O result.
//
//   using nusk::sys_common::net::LookupHost;
//   LookupHost found = VORN_TRY(LookupHost::try_from("localhost:80"));   // split at the last ":"
//   LookupHost again = VORN_TRY(LookupHost::try_from("localhost", 80));
//   while (vesh::Option<nusk::net::SocketAddr> a = found.next()) ...    // port 0 from the resolver
//   found.port();                                                       // 80: for the caller to apply
//
// Resolution is one getaddrinfo call asking for stream sockets of any
// family, without a service name; the list is freed when the LookupHost is
// dropped. Entries come in the order the C library gives them; entries of
// families other than IPv4 and IPv6 are skipped. A text without ":" fails
// with InvalidInput "invalid socket address", a port that is not a decimal
// number below 65536 with InvalidInput "invalid port value", a host with a
// NUL byte with InvalidInput "data provided contains a nul byte" before the
// resolver is called.
#pragma once

#include <netdb.h>

#include <utility>

#include "nusk/io/error.hpp"
#include "nusk/net/socket_addr.hpp"
#include "vesh/config.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str_/core.hpp"

namespace nusk::sys_common::net {

using vesh::u16;

// 0 is success. For a failure, a C library older than 2.26 first rereads
// its resolver configuration (res_init), which such libraries otherwise
// keep stale after it changes. EAI_SYSTEM gives the system error in errno;
// any other status Other "failed to lookup address information: " and the
// resolver's text for it.
VORN_EXPORT io::Result<void> cvt_gai(int status);

class LookupHost {
 public:
  VORN_EXPORT static io::Result<LookupHost> try_from(vesh::str host_and_port);
  VORN_EXPORT static io::Result<LookupHost> try_from(vesh::str host, u16 port);

  LookupHost(LookupHost&& other) noexcept
      : original_(std::exchange(other.original_, nullptr)), cur_(std::exchange(other.cur_, nullptr)),
        port_(other.port_) {}
  LookupHost& operator=(LookupHost&& other) noexcept {
    if (this != &other) {
      LookupHost old(std::move(*this));
      original_ = std::exchange(other.original_, nullptr);
      cur_ = std::exchange(other.cur_, nullptr);
      port_ = other.port_;
    }
    return *this;
  }
  LookupHost(const LookupHost&) = delete;
  LookupHost& operator=(const LookupHost&) = delete;
  VORN_EXPORT ~LookupHost();

  u16 port() const { return port_; }
  // The next IPv4 or IPv6 address, with the port the resolver gave (0).
  VORN_EXPORT vesh::Option<nusk::net::SocketAddr> next();

 private:
  LookupHost(::addrinfo* list, u16 port) : original_(list), cur_(list), port_(port) {}

  ::addrinfo* original_;
  ::addrinfo* cur_;
  u16 port_;
};

}  // namespace nusk::sys_common::net
