// What the C-library definitions of this program record and fake.
//
//   calls::Fake& f = calls::fake();      // reset by calls::reset()
//   f.gai_status = EAI_NONAME;           // the resolver fails
//   ... library operation ...
//   EXPECT_EQ(f.getaddrinfo_calls, 1);
//
// Everything not asked to be faked passes on to the C library.
#pragma once

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <string>
#include <vector>

namespace calls {

struct Fake {
  // getaddrinfo: when `gai_fake` is set, no real lookup: `gai_status`, or
  // a list of `gai_entries` (each a family and the bytes of its address).
  bool gai_fake = false;
  int gai_status = 0;
  int gai_errno = 0;
  std::vector<sockaddr_storage> gai_entries;
  std::vector<socklen_t> gai_lengths;
  int getaddrinfo_calls = 0;
  std::string last_node;
  bool last_service_null = false;
  addrinfo last_hints{};
  int freeaddrinfo_calls = 0;

  // The C library's version text, when set.
  const char* libc_version = nullptr;
  int res_init_calls = 0;

  // connect: each entry of `connect_errors` fails one call with that errno
  // (EINPROGRESS included) before the real connect is reached.
  std::vector<int> connect_errors;
  std::vector<sockaddr_storage> connect_targets;
  int connect_calls = 0;

  // poll: when `poll_fake` is set, each call waits its timeout and returns
  // 0, or, once `poll_ready_after` calls have passed, returns 1 with
  // `poll_revents`; `poll_eintr` calls fail with EINTR first.
  bool poll_fake = false;
  int poll_ready_after = -1;
  short poll_revents = 0;
  int poll_eintr = 0;
  std::vector<int> poll_timeouts;

  // setsockopt: the last timeval given for a timeout option.
  timeval last_timeout{-1, -1};

  int socket_calls = 0;
};

Fake& fake();
void reset();

}  // namespace calls
