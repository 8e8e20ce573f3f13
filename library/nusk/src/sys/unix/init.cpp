// Standard-descriptor repair and SIGPIPE, before anything else runs.

#include "nusk/sys/unix/init.hpp"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>

#include "nusk/sys/unix/abort_internal.hpp"
#include "vesh/panicking.hpp"

namespace nusk::sys::unix {

namespace {

void sanitize_standard_fds() {
  // With no events asked for, poll reports exactly POLLNVAL for a closed
  // descriptor, for all three in one call.
  struct pollfd fds[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  while (poll(fds, 3, 0) == -1) {
    if (errno != EINTR) abort_internal();
  }
  for (const struct pollfd& fd : fds) {
    if ((fd.revents & POLLNVAL) == 0) continue;
    // The lowest free number is taken; in this order that is the closed one.
    // The standard descriptors stay open across exec, so no O_CLOEXEC.
    if (open("/dev/null", O_RDWR, 0) == -1) abort_internal();
  }
}

}  // namespace

void init() {
  sanitize_standard_fds();
  // From here on a write to a closed pipe or socket is an EPIPE error value.
  if (signal(SIGPIPE, SIG_IGN) == SIG_ERR)
    vesh::panicking::panic("assertion failed: signal(libc::SIGPIPE, libc::SIG_IGN) != libc::SIG_ERR");
}

}  // namespace nusk::sys::unix
