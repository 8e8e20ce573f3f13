// Start-up repair of the standard descriptors.
//
// Usage: std_fds CLOSED, where CLOSED lists the standard descriptors the
// driver closed before exec ("012", "1", "" ...). The others are pipes.
// Standard error may itself be closed, so each failure has its own exit
// code (the message on descriptor 2 is a bonus):
//   10 + fd  a closed descriptor is not open on /dev/null after init
//   20 + fd  a refilled descriptor is not open for reading and writing
//   30 + fd  a refilled descriptor is close-on-exec
//   40 + fd  a descriptor that was open was replaced
//   50       the next open took a standard descriptor
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "nusk/sys/unix/init.hpp"

namespace {

[[noreturn]] void fail(int code, const char* what, int fd) {
  std::fprintf(stderr, "descriptor %d: %s\n", fd, what);
  std::exit(code);
}

}  // namespace

int main(int argc, char** argv) {
  const char* closed = argc > 1 ? argv[1] : "";
  nusk::sys::unix::init();

  struct stat null_stat {};
  if (stat("/dev/null", &null_stat) != 0) return 2;
  for (int fd = 0; fd < 3; ++fd) {
    struct stat st {};
    const bool was_closed = std::strchr(closed, '0' + fd) != nullptr;
    const bool open = fstat(fd, &st) == 0;
    if (!was_closed) {
      if (!open || !S_ISFIFO(st.st_mode)) fail(40 + fd, "an open descriptor was replaced", fd);
      continue;
    }
    if (!open || st.st_rdev != null_stat.st_rdev || !S_ISCHR(st.st_mode)) fail(10 + fd, "not /dev/null", fd);
    if ((fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDWR) fail(20 + fd, "not read-write", fd);
    if ((fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0) fail(30 + fd, "close-on-exec", fd);
  }
  const int next = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (next >= 0 && next <= 2) fail(50, "the next open took a standard descriptor", next);
  return 0;
}
