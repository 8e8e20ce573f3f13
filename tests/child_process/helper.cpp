// The child that the process tests start: it reports what it was given and
// ends as asked. Plain C, so what it prints is what the kernel and the C
// library handed it, not what the library under test makes of it.
//
//   helper args ...        each argument, argv[0] first, one per line
//   helper env             each environment entry, one per line
//   helper cwd             the working directory
//   helper fds             the open descriptors, ascending, space-separated
//   helper exit N          exits with N
//   helper signal N        raises signal N
//   helper cat             copies stdin to stdout
//   helper flood N         writes N bytes to stdout and N to stderr, in turns
//   helper signals         "pipe=default|other mask=empty|nonempty"
//   helper pgrp            "leader" when it leads its process group
//   helper pause           waits for a signal
#include <dirent.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

extern char** environ;

namespace {

void write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w <= 0) exit(90);
    p += w;
    n -= static_cast<size_t>(w);
  }
}

int fds() {
  DIR* d = opendir("/proc/self/fd");
  if (d == nullptr) return 91;
  std::vector<int> open;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    int fd = atoi(e->d_name);
    if (fd != dirfd(d)) open.push_back(fd);
  }
  closedir(d);
  std::sort(open.begin(), open.end());
  for (size_t i = 0; i < open.size(); ++i) printf(i == 0 ? "%d" : " %d", open[i]);
  printf("\n");
  return 0;
}

int flood(long n) {
  static char out[8192], err[8192];
  memset(out, 'o', sizeof out);
  memset(err, 'e', sizeof err);
  long left_out = n, left_err = n;
  while (left_out > 0 || left_err > 0) {
    long a = std::min<long>(left_out, sizeof out), b = std::min<long>(left_err, sizeof err);
    write_all(1, out, static_cast<size_t>(a));
    write_all(2, err, static_cast<size_t>(b));
    left_out -= a;
    left_err -= b;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 99;
  const char* mode = argv[1];
  if (strcmp(mode, "args") == 0) {
    for (int i = 0; i < argc; ++i) printf("%s\n", argv[i]);
  } else if (strcmp(mode, "env") == 0) {
    for (char** e = environ; *e != nullptr; ++e) printf("%s\n", *e);
  } else if (strcmp(mode, "cwd") == 0) {
    char buf[4096];
    if (getcwd(buf, sizeof buf) == nullptr) return 92;
    printf("%s\n", buf);
  } else if (strcmp(mode, "fds") == 0) {
    return fds();
  } else if (strcmp(mode, "exit") == 0 && argc > 2) {
    return atoi(argv[2]);
  } else if (strcmp(mode, "signal") == 0 && argc > 2) {
    signal(atoi(argv[2]), SIG_DFL);
    raise(atoi(argv[2]));
    return 93;
  } else if (strcmp(mode, "cat") == 0) {
    char buf[4096];
    ssize_t n;
    while ((n = read(0, buf, sizeof buf)) > 0) write_all(1, buf, static_cast<size_t>(n));
  } else if (strcmp(mode, "flood") == 0 && argc > 2) {
    return flood(atol(argv[2]));
  } else if (strcmp(mode, "signals") == 0) {
    struct sigaction pipe_action;
    sigaction(SIGPIPE, nullptr, &pipe_action);
    sigset_t mask;
    sigprocmask(SIG_SETMASK, nullptr, &mask);
    bool empty = true;
    for (int s = 1; s < 32; ++s)
      if (sigismember(&mask, s) == 1) empty = false;
    printf("pipe=%s mask=%s\n", pipe_action.sa_handler == SIG_DFL ? "default" : "other", empty ? "empty" : "nonempty");
  } else if (strcmp(mode, "pgrp") == 0) {
    printf("%s\n", getpgrp() == getpid() ? "leader" : "member");
  } else if (strcmp(mode, "pause") == 0) {
    pause();
  } else {
    return 99;
  }
  return fflush(stdout) == 0 ? 0 : 94;
}
