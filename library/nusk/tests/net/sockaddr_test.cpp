// Addresses as the kernel and the resolver write them: the family decides,
// and a length too short for the family's structure is a broken promise.
#include "nusk/sys_common/net/sockaddr.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/un.h>

#include <cstring>

#include "panic_regex.hpp"
#include "nusk/sys_common/net/sockopt.hpp"
#include "render.hpp"

using namespace vesh::literals;
using nusk::net::SocketAddr;
using nusk::sys_common::net::sockaddr_to_addr;
using test_support::render;

TEST(SockaddrToAddr, TheFamilyFieldDecides) {
  sockaddr_storage storage{};
  auto* in = reinterpret_cast<sockaddr_in*>(&storage);
  in->sin_family = AF_INET;
  in->sin_port = htons(8080);
  in->sin_addr.s_addr = htonl(0x7F000001);
  EXPECT_EQ(sockaddr_to_addr(storage, sizeof(sockaddr_in)).unwrap(), SocketAddr::from_str("127.0.0.1:8080").unwrap());

  // The same bytes are reused for another family. The IPv4 address lies where sockaddr_in6 has its
  // flow information, so without clearing it would leak into the next case.
  std::memset(&storage, 0, sizeof storage);
  auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
  in6->sin6_family = AF_INET6;
  in6->sin6_port = htons(443);
  in6->sin6_scope_id = 4;
  in6->sin6_addr.s6_addr[15] = 1;
  // The whole storage is passed as the length: more than the family's structure needs is accepted.
  SocketAddr six = sockaddr_to_addr(storage, sizeof storage).unwrap();
  // The text form here leaves the scope out, so it is rendered separately.
  EXPECT_EQ(render("{} {}"_f, six, six.v6()->scope_id()), "[::1]:443 4");

  std::memset(&storage, 0, sizeof storage);
  storage.ss_family = AF_UNIX;
  // An unexpected family is an ordinary error the caller can handle, unlike a short length, which
  // panics.
  nusk::io::Error e = sockaddr_to_addr(storage, sizeof(sockaddr_un)).unwrap_err();
  EXPECT_EQ(e.kind(), nusk::io::ErrorKind::InvalidInput);
  EXPECT_EQ(render("{}"_f, e), "invalid argument");
}

TEST(SockaddrToAddrDeathTest, AShortLengthPanics) {
  sockaddr_storage storage{};
  storage.ss_family = AF_INET;
  // One byte below the 16 of sockaddr_in, so the border itself is tested; the first test passes
  // exactly 16.
  EXPECT_DEATH((void)sockaddr_to_addr(storage, sizeof(sockaddr_in) - 1),
               test_support::panic_regex("assertion failed: len as usize >= mem::size_of::<c::sockaddr_in>()"));
  storage.ss_family = AF_INET6;
  EXPECT_DEATH((void)sockaddr_to_addr(storage, sizeof(sockaddr_in6) - 1),
               test_support::panic_regex("assertion failed: len as usize >= mem::size_of::<c::sockaddr_in6>()"));
}

TEST(SockoptDeathTest, AGetterPanicsWhenTheKernelReportsAnotherLength) {
  auto sock = nusk::sys::unix::net::Socket::new_raw(AF_INET, SOCK_DGRAM).unwrap();
  // SO_ERROR is an int: asking for 8 bytes gets 4 back.
  EXPECT_DEATH((void)nusk::sys_common::net::getsockopt<vesh::u64>(sock, SOL_SOCKET, SO_ERROR),
               test_support::panic_regex("assertion failed: `(left == right)`\n  left: `4`,\n right: `8`"));
  // The death test ran in a child process, so the socket is still usable here and the matching
  // type reads without a panic.
  EXPECT_EQ(nusk::sys_common::net::getsockopt<int>(sock, SOL_SOCKET, SO_ERROR).unwrap(), 0);
}
