// Runs the scenario programs in fresh processes and checks how each ends:
// its exit status or terminating signal and the exact text on standard error.
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct Outcome {
  int status = 0;
  std::string err;

  std::string describe() const {
    std::string s;
    if (WIFEXITED(status))
      s = "exit code " + std::to_string(WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
      s = std::string("signal ") + strsignal(WTERMSIG(status));
    else
      s = "status " + std::to_string(status);
    return s + ", stderr \"" + err + "\"";
  }
};

// How a scenario must end: an exit code or a signal.
struct Ending {
  bool by_signal;
  int value;
  static Ending exit(int code) { return {false, code}; }
  static Ending signal(int signum) { return {true, signum}; }
  bool matches(int status) const {
    return by_signal ? WIFSIGNALED(status) && WTERMSIG(status) == value
                     : WIFEXITED(status) && WEXITSTATUS(status) == value;
  }
};

// Runs `path` with `args`, standard input and output on pipes, standard
// error captured, and the descriptors in `closed` closed before exec.
Outcome run(const char* path, const std::vector<std::string>& args, const std::vector<int>& closed = {}) {
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) std::abort();
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : closed) close(fd);
    // A known stack limit makes the main thread's overflow quick and its
    // guard page where the kernel stops growing the stack; no core files.
    struct rlimit stack_limit = {8 << 20, 8 << 20};
    setrlimit(RLIMIT_STACK, &stack_limit);
    struct rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    // Sanitizer builds: their runtime must leave the fault signals and the
    // alternate stack to the library under test.
    setenv("ASAN_OPTIONS", "handle_segv=0:handle_sigbus=0:use_sigaltstack=0:detect_leaks=0", 1);
    setenv("UBSAN_OPTIONS", "handle_segv=0:handle_sigbus=0:use_sigaltstack=0", 1);
    execv(path, argv.data());
    _exit(127);
  }
  close(in[0]);
  close(in[1]);
  close(out[1]);
  close(err[1]);
  Outcome outcome;
  std::string ignored;
  struct pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open_streams = 2;
  while (open_streams > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      std::abort();
    }
    for (struct pollfd& p : fds) {
      if (p.fd < 0 || p.revents == 0) continue;
      char buf[4096];
      const ssize_t n = read(p.fd, buf, sizeof buf);
      if (n > 0) {
        (p.fd == err[0] ? outcome.err : ignored).append(buf, static_cast<size_t>(n));
      } else {
        close(p.fd);
        p.fd = -1;
        --open_streams;
      }
    }
  }
  while (waitpid(pid, &outcome.status, 0) < 0 && errno == EINTR) {
  }
  return outcome;
}

struct Case {
  const char* name;
  const char* path;
  std::vector<std::string> args;
  std::vector<int> closed;
  Ending ending;
  const char* err;
};

void check_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = run(c.path, c.args, c.closed);
    EXPECT_TRUE(c.ending.matches(outcome.status)) << outcome.describe();
    EXPECT_EQ(outcome.err, c.err);
  }
}

TEST(StartUp, ClosedStandardDescriptorsAreReopenedOnDevNull) {
  // std_fds exits 0 when each closed descriptor was refilled with /dev/null
  // (read-write, inherited across exec), the open ones were kept, and a
  // later open no longer lands on a standard descriptor.
  check_cases({
      {"all three closed", SCENARIO_STD_FDS, {"012"}, {0, 1, 2}, Ending::exit(0), ""},
      {"only 1 closed", SCENARIO_STD_FDS, {"1"}, {1}, Ending::exit(0), ""},
      {"0 and 2 closed", SCENARIO_STD_FDS, {"02"}, {0, 2}, Ending::exit(0), ""},
      {"none closed", SCENARIO_STD_FDS, {""}, {}, Ending::exit(0), ""},
  });
}

TEST(StartUp, BrokenPipeIsAnErrorNotADeath) {
  check_cases({
      {"after init", SCENARIO_SIGPIPE, {"init"}, {}, Ending::exit(0), ""},
      // Shows that the scenario can tell: without init the write kills.
      {"without init", SCENARIO_SIGPIPE, {"none"}, {}, Ending::signal(SIGPIPE), ""},
  });
}

constexpr const char* OVERFLOW_REPORT =
    "\nthread '<unknown>' has overflowed its stack\nfatal runtime error: stack overflow\n";
constexpr const char* MAIN_OVERFLOW_REPORT =
    "\nthread 'main' has overflowed its stack\nfatal runtime error: stack overflow\n";
constexpr const char* WORKER_OVERFLOW_REPORT =
    "\nthread 'worker' has overflowed its stack\nfatal runtime error: stack overflow\n";

TEST(StackOverflow, FaultsEndTheProcessAsTheyShould) {
  check_cases({
      {"main thread overflow", SCENARIO_STACK_OVERFLOW, {"main"}, {}, Ending::signal(SIGABRT), MAIN_OVERFLOW_REPORT},
      {"spawned thread overflow", SCENARIO_STACK_OVERFLOW, {"thread"}, {}, Ending::signal(SIGABRT), OVERFLOW_REPORT},
      {"named thread overflow", SCENARIO_STACK_OVERFLOW, {"named_thread"}, {}, Ending::signal(SIGABRT),
       WORKER_OVERFLOW_REPORT},
      {"null write", SCENARIO_STACK_OVERFLOW, {"null"}, {}, Ending::signal(SIGSEGV), ""},
      {"access beyond a file's end", SCENARIO_STACK_OVERFLOW, {"sigbus"}, {}, Ending::signal(SIGBUS), ""},
      {"own alternate stack", SCENARIO_STACK_OVERFLOW, {"own_altstack"}, {}, Ending::signal(SIGABRT),
       MAIN_OVERFLOW_REPORT},
  });
}

TEST(StackOverflow, LeavesTheProgramsOwnSignalSetUpAlone) {
  check_cases({
      {"own SIGSEGV handler", SCENARIO_STACK_OVERFLOW, {"own_handler"}, {}, Ending::exit(7), "own handler\n"},
      {"both signals the program's", SCENARIO_STACK_OVERFLOW, {"all_own"}, {}, Ending::exit(0), ""},
  });
}

TEST(StackOverflow, AlternateStacksAreMadeAndReleased) {
  check_cases({
      {"main and thread stacks", SCENARIO_STACK_OVERFLOW, {"lifecycle"}, {}, Ending::exit(0), ""},
  });
}

}  // namespace
