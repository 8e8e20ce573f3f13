// Name resolution through getaddrinfo.

#include "nusk/sys_common/net/lookup_host.hpp"

#include <netdb.h>
#include <resolv.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

#include "nusk/sys/unix/os.hpp"
#include "nusk/sys_common/net/sockaddr.hpp"
#include "nusk/sys_common/small_c_string.hpp"
#include "pilv/fmt/format.hpp"
#include "vesh/fmt/format_string.hpp"
#include "vesh/num/from_str_radix.hpp"
#include "vesh/str_/converts.hpp"

namespace nusk::sys_common::net {

namespace {

using namespace vesh::literals;

// An unsigned 16-bit decimal number, with an optional leading "+".
vesh::Option<u16> parse_port(vesh::str text) { return vesh::num::from_str_radix<u16>(text, 10).ok(); }

}  // namespace

// Turns a getaddrinfo status into a Result: 0 is success, EAI_SYSTEM becomes the OS error saved
// from errno, and other codes become an Other error with the gai_strerror text.
io::Result<void> cvt_gai(int status) {
  if (status == 0) return vesh::Ok();
  // Read before anything else can change it.
  int saved_errno = sys::unix::os::errno_();
  vesh::Option<std::pair<vesh::usize, vesh::usize>> version = sys::unix::os::glibc_version();
  // Before 2.26, glibc does not notice a changed resolv.conf by itself, so a failed lookup reloads
  // it for later ones. 2.25 passes this test, 2.26 does not, and an unknown version skips the
  // reload.
  if (version.is_some() && (version->first < 2 || (version->first == 2 && version->second < 26))) (void)::res_init();
  if (status == EAI_SYSTEM) return vesh::Err(io::Error::from_raw_os_error(saved_errno));
  const char* text = ::gai_strerror(status);
  vesh::str detail = vesh::str_::from_utf8(vesh::Slice<const vesh::u8>(reinterpret_cast<const vesh::u8*>(text),
                                                                       std::strlen(text)))
                         .unwrap();
  return vesh::Err(io::Error(io::ErrorKind::Other, pilv::fmt::format("failed to lookup address information: {}"_f, detail)));
}

io::Result<LookupHost> LookupHost::try_from(vesh::str host_and_port) {
  // The split is at the last colon, so "a:b:80" gives host "a:b" and port 80.
  vesh::Option<std::pair<vesh::str, vesh::str>> parts = host_and_port.rsplit_once(':');
  if (parts.is_none()) return vesh::Err(io::Error(io::ErrorKind::InvalidInput, "invalid socket address"));
  vesh::Option<u16> port = parse_port(parts->second);
  if (port.is_none()) return vesh::Err(io::Error(io::ErrorKind::InvalidInput, "invalid port value"));
  return try_from(parts->first, *port);
}

io::Result<LookupHost> LookupHost::try_from(vesh::str host, u16 port) {
  return small_c_string::run_with_cstr(host.as_bytes(), [&](ffi::CStr c_host) -> io::Result<LookupHost> {
    ::addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    // With no socket type set, getaddrinfo repeats an address for each type. The zeroed family is
    // AF_UNSPEC, which allows both IPv4 and IPv6.
    hints.ai_socktype = SOCK_STREAM;
    ::addrinfo* list = nullptr;
    VORN_TRY(cvt_gai(::getaddrinfo(c_host.as_ptr(), nullptr, &hints, &list)));
    // The lookup had no service argument, so the port is handed over beside the list. On failure
    // this line is not reached and there is no list to free.
    return vesh::Ok(LookupHost(list, port));
  });
}

LookupHost::~LookupHost() {
  // The list must be freed from its head, which cur_ no longer points to once next() has advanced.
  if (original_ != nullptr) ::freeaddrinfo(original_);
}

vesh::Option<nusk::net::SocketAddr> LookupHost::next() {
  while (cur_ != nullptr) {
    const ::addrinfo* entry = cur_;
    // Moving on before the conversion means a rejected entry is skipped, not tried again.
    cur_ = cur_->ai_next;
    // The entry holds only as many bytes as it says; the conversion reads
    // a full-size storage.
    ::sockaddr_storage storage{};
    // The cap keeps the copy inside storage, whatever length the entry reports.
    vesh::usize len = std::min<vesh::usize>(entry->ai_addrlen, sizeof storage);
    if (entry->ai_addr != nullptr) std::memcpy(&storage, entry->ai_addr, len);
    io::Result<nusk::net::SocketAddr> addr = sockaddr_to_addr(storage, entry->ai_addrlen);
    if (addr.is_ok()) return std::move(addr).unwrap();
  }
  return vesh::None;
}

}  // namespace nusk::sys_common::net
