// Runs a scenario program in a fresh process and checks how it ends: its
// exit status or terminating signal and the exact text on its standard
// streams. Shared by the process-level test drivers.
//
//   test_support::check_cases({
//       {"a failed print panics", SCENARIO_STDIO, {"stdout_full"}, {}, Ending::exit(101), "thread 'main' ..."},
//   });
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace test_support {

struct Outcome {
  int status = 0;
  std::string out;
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
// error captured, the descriptors in `closed` closed before exec and the
// "NAME=value" entries of `env` set (an entry "NAME" unsets it).
inline Outcome run(const char* path, const std::vector<std::string>& args, const std::vector<int>& closed = {},
            const std::vector<std::string>& env = {}, const std::string& input = "") {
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
    unsetenv("VORN_BACKTRACE");
    for (const std::string& e : env) {
      const size_t eq = e.find('=');
      if (eq == std::string::npos)
        unsetenv(e.c_str());
      else
        setenv(e.substr(0, eq).c_str(), e.c_str() + eq + 1, 1);
    }
    execv(path, argv.data());
    _exit(127);
  }
  close(in[0]);
  if (!input.empty()) (void)!write(in[1], input.data(), input.size());
  close(in[1]);
  close(out[1]);
  close(err[1]);
  Outcome outcome;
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
        (p.fd == err[0] ? outcome.err : outcome.out).append(buf, static_cast<size_t>(n));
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
  // The exact text on standard error; "{loc}" stands for any
  // "file:line:column", "{libloc}" for one inside the library,
  // "{backtrace}" for a printed backtrace (with its note, if any).
  const char* err;
  std::vector<std::string> env = {};
  // The exact text on standard output, where it matters.
  std::optional<std::string> out = std::nullopt;
  std::string input = "";
};

// Whether `s` is "file:line:column".
inline bool is_location(const std::string& s) {
  size_t end = s.size();
  for (int field = 0; field < 2; ++field) {
    const size_t colon = s.rfind(':', end - 1);
    if (colon == std::string::npos || colon + 1 == end) return false;
    for (size_t i = colon + 1; i < end; ++i)
      if (s[i] < '0' || s[i] > '9') return false;
    end = colon;
    if (end == 0) return false;
  }
  return true;
}

// "{loc}" in `expected` matches a location up to the end of its line;
// "{libloc}" one in a file of the library, named from the source root;
// "{backtrace}" the header "stack backtrace:", the indented frame lines
// and the short style's closing note.
inline bool err_matches(const std::string& actual, const std::string& expected) {
  size_t a = 0, e = 0;
  while (e < expected.size()) {
    if (expected.compare(e, 11, "{backtrace}") == 0) {
      if (actual.compare(a, 17, "stack backtrace:\n") != 0) return false;
      a += 17;
      while (a < actual.size() && actual[a] == ' ') {
        const size_t line_end = actual.find('\n', a);
        if (line_end == std::string::npos) return false;
        a = line_end + 1;
      }
      const char note[] = "note: Some details are omitted";
      if (actual.compare(a, sizeof note - 1, note) == 0) {
        const size_t line_end = actual.find('\n', a);
        if (line_end == std::string::npos) return false;
        a = line_end + 1;
      }
      e += 11;
      continue;
    }
    const bool any = expected.compare(e, 5, "{loc}") == 0;
    const bool library = expected.compare(e, 8, "{libloc}") == 0;
    if (any || library) {
      const size_t line_end = actual.find('\n', a);
      if (line_end == std::string::npos) return false;
      const std::string location = actual.substr(a, line_end - a);
      if (!is_location(location) || (library && location.rfind("library/", 0) != 0)) return false;
      a = line_end;
      e += any ? 5 : 8;
    } else {
      if (a >= actual.size() || actual[a] != expected[e]) return false;
      ++a;
      ++e;
    }
  }
  return a == actual.size();
}

inline void check_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = run(c.path, c.args, c.closed, c.env, c.input);
    EXPECT_TRUE(c.ending.matches(outcome.status)) << outcome.describe();
    if (c.out.has_value()) {
      EXPECT_EQ(outcome.out, *c.out);
    }
    EXPECT_TRUE(err_matches(outcome.err, c.err)) << "expected \"" << c.err << "\"\n  actual \"" << outcome.err << "\"";
  }
}

}  // namespace test_support
