// A write to a pipe without a reader, after start-up preparation.
//
// Usage: sigpipe init | sigpipe none. Exits 0 when the write failed with
// EPIPE; without the preparation SIGPIPE ends the process first.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "nusk/sys/unix/init.hpp"

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "init") == 0) nusk::sys::unix::init();
  int fds[2];
  if (pipe(fds) != 0) return 2;
  close(fds[0]);
  const ssize_t n = write(fds[1], "x", 1);
  if (n != -1 || errno != EPIPE) {
    std::fprintf(stderr, "write answered %zd, errno %d\n", n, errno);
    return 1;
  }
  return 0;
}
