// Starting children and collecting their output, the library beside the
// same work written by hand against the C library, in one run.
//
// spawn_wait: start /bin/true and wait for it, 1000 times, through
// Command::status (which takes the posix_spawnp route), beside
// posix_spawnp + waitpid and fork + execve + waitpid written out.
// output_64MiB: Command::output of `head -c 67108864 /dev/zero` (64 MiB on
// stdout, stderr piped and empty), beside posix_spawnp with two pipes and a
// poll loop that reads both into buffers grown with realloc, as output()
// must.
#include <benchmark/benchmark.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "nusk/prelude.hpp"

extern char** environ;

namespace {

constexpr long BYTES = 64L << 20;
const char* const HEAD_ARGV[] = {"head", "-c", "67108864", "/dev/zero", nullptr};
const char* const TRUE_ARGV[] = {"/bin/true", nullptr};

void spawn_wait_nusk(benchmark::State& state) {
  nusk::process::Command cmd("/bin/true");
  for (auto _ : state) {
    auto s = cmd.status();
    if (s.is_err() || !s.value_unchecked().success()) state.SkipWithError("spawn failed");
  }
}

void spawn_wait_posix_spawnp(benchmark::State& state) {
  for (auto _ : state) {
    pid_t pid;
    if (::posix_spawnp(&pid, TRUE_ARGV[0], nullptr, nullptr, const_cast<char* const*>(TRUE_ARGV), environ) != 0)
      state.SkipWithError("spawn failed");
    int status;
    while (::waitpid(pid, &status, 0) == -1 && errno == EINTR) {
    }
    benchmark::DoNotOptimize(status);
  }
}

void spawn_wait_fork_exec(benchmark::State& state) {
  for (auto _ : state) {
    pid_t pid = ::fork();
    if (pid == 0) {
      ::execve(TRUE_ARGV[0], const_cast<char* const*>(TRUE_ARGV), environ);
      ::_exit(127);
    }
    int status;
    while (::waitpid(pid, &status, 0) == -1 && errno == EINTR) {
    }
    benchmark::DoNotOptimize(status);
  }
}

void output_nusk(benchmark::State& state) {
  nusk::process::Command cmd("head");
  cmd.args({"-c", "67108864", "/dev/zero"});
  for (auto _ : state) {
    auto out = cmd.output();
    if (out.is_err() || out.value_unchecked().stdout.len() != static_cast<nusk::usize>(BYTES))
      state.SkipWithError("output failed");
  }
}

// A byte buffer grown by doubling with realloc, nothing zeroed: what a
// careful C loop does.
struct Buffer {
  char* data = nullptr;
  size_t len = 0;
  size_t cap = 0;
  ~Buffer() { std::free(data); }
};

// Reads what `fd` holds now onto the end of `buf`; false at its end.
bool drain(int fd, Buffer& buf) {
  for (;;) {
    if (buf.cap - buf.len < 32) {
      buf.cap = buf.cap < 8192 ? 8192 : buf.cap * 2;
      buf.data = static_cast<char*>(std::realloc(buf.data, buf.cap));
      if (buf.data == nullptr) std::abort();
    }
    ssize_t n = ::read(fd, buf.data + buf.len, buf.cap - buf.len);
    if (n > 0) {
      buf.len += static_cast<size_t>(n);
      continue;
    }
    if (n == 0) return false;
    if (errno == EAGAIN) return true;
    if (errno != EINTR) std::abort();
  }
}

void output_poll_loop(benchmark::State& state) {
  for (auto _ : state) {
    int out[2], err[2];
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    ::posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    pid_t pid;
    if (::posix_spawnp(&pid, HEAD_ARGV[0], &actions, nullptr, const_cast<char* const*>(HEAD_ARGV), environ) != 0)
      state.SkipWithError("spawn failed");
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    ::fcntl(err[0], F_SETFL, O_NONBLOCK);
    Buffer a, b;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    while (open > 0) {
      if (::poll(fds, 2, -1) == -1) {
        if (errno == EINTR) continue;
        std::abort();
      }
      if (fds[0].revents != 0 && !drain(fds[0].fd, a)) {
        fds[0].fd = -1;
        --open;
      }
      if (fds[1].revents != 0 && !drain(fds[1].fd, b)) {
        fds[1].fd = -1;
        --open;
      }
    }
    ::close(out[0]);
    ::close(err[0]);
    int status;
    while (::waitpid(pid, &status, 0) == -1 && errno == EINTR) {
    }
    if (a.len != static_cast<size_t>(BYTES)) state.SkipWithError("short output");
  }
}

}  // namespace

BENCHMARK(spawn_wait_nusk)->Name("spawn_wait/nusk")->UseRealTime()->Iterations(1000);
BENCHMARK(spawn_wait_posix_spawnp)->Name("spawn_wait/posix_spawnp")->UseRealTime()->Iterations(1000);
BENCHMARK(spawn_wait_fork_exec)->Name("spawn_wait/fork_execve")->UseRealTime()->Iterations(1000);
BENCHMARK(output_nusk)->Name("output_64MiB/nusk")->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(output_poll_loop)
    ->Name("output_64MiB/poll_loop")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

BENCHMARK_MAIN();
