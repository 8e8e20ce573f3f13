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
Outcome run(const char* path, const std::vector<std::string>& args, const std::vector<int>& closed = {},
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
  // "file:line:column" (a position inside the library).
  const char* err;
  std::vector<std::string> env = {};
  // The exact text on standard output, where it matters.
  std::optional<std::string> out = std::nullopt;
  std::string input = "";
};

// Whether `s` is "file:line:column".
bool is_location(const std::string& s) {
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

// "{loc}" in `expected` matches a location up to the end of its line.
bool err_matches(const std::string& actual, const std::string& expected) {
  const std::string placeholder = "{loc}";
  size_t a = 0, e = 0;
  while (e < expected.size()) {
    if (expected.compare(e, placeholder.size(), placeholder) == 0) {
      const size_t line_end = actual.find('\n', a);
      if (line_end == std::string::npos || !is_location(actual.substr(a, line_end - a))) return false;
      a = line_end;
      e += placeholder.size();
    } else {
      if (a >= actual.size() || actual[a] != expected[e]) return false;
      ++a;
      ++e;
    }
  }
  return a == actual.size();
}

void check_cases(const std::vector<Case>& cases) {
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

constexpr const char* NOTE = "note: run with `VORN_BACKTRACE=1` environment variable to display a backtrace\n";

std::string report(const std::string& thread, const std::string& message, const std::string& at = "src/main:3:5") {
  return "thread '" + thread + "' panicked at '" + message + "', " + at + "\n";
}

// Cases whose expected text is built at run time.
struct PanicCase {
  const char* name;
  std::vector<std::string> args;
  Ending ending;
  std::string err;
  std::vector<std::string> env = {};
};

void check_panic_cases(const std::vector<PanicCase>& cases) {
  std::vector<Case> plain;
  for (const PanicCase& c : cases)
    plain.push_back({c.name, SCENARIO_PANICS, c.args, {}, c.ending, c.err.c_str(), c.env});
  check_cases(plain);
}

TEST(StartUp, MainsExitCodeBecomesTheProcessStatus) {
  check_panic_cases({
      {"returns 3", {"return3"}, Ending::exit(3), ""},
      {"returns -1", {"return_minus_one"}, Ending::exit(255), ""},
  });
}

TEST(Panic, ReportNoteAndExitCode) {
  const std::string boom = report("main", "boom");
  check_panic_cases({
      {"main panics: 101, reported once, at-exit closures still run",
       {"panic"},
       Ending::exit(101),
       boom + NOTE + "at exit ran\n"},
      {"VORN_BACKTRACE=0 still shows the note",
       {"panic"},
       Ending::exit(101),
       boom + NOTE + "at exit ran\n",
       {"VORN_BACKTRACE=0"}},
      {"VORN_BACKTRACE set: no note", {"panic"}, Ending::exit(101), boom + "at exit ran\n", {"VORN_BACKTRACE=1"}},
      {"VORN_BACKTRACE set but empty: no note", {"panic"}, Ending::exit(101), boom + "at exit ran\n",
       {"VORN_BACKTRACE="}},
      {"formatted message", {"panic_formatted"}, Ending::exit(101), report("main", "1 + 2 = 3", "{loc}") + NOTE},
      {"payload that is not text", {"non_text_payload"}, Ending::exit(101), report("main", "Box<Any>") + NOTE},
      {"second panic prints no note",
       {"second_panic"},
       Ending::exit(101),
       report("main", "first") + NOTE + report("main", "second")},
      {"resumed panic is not reported again", {"resume"}, Ending::exit(101), boom + NOTE},
      {"unnamed spawned thread", {"unnamed_thread"}, Ending::exit(0), report("<unnamed>", "boom") + NOTE},
      {"no frame catches",
       {"panic_outside_start"},
       Ending::signal(SIGABRT),
       report("<unnamed>", "boom") + NOTE + "fatal runtime error: failed to initiate panic, error 5\n"},
  });
}

TEST(Panic, NestedPanicsAbortByTrap) {
  check_panic_cases({
      {"destructor panics while unwinding",
       {"drop_panics_while_unwinding"},
       Ending::signal(SIGILL),
       report("main", "first") + NOTE + report("main", "second") + "thread panicked while panicking. aborting.\n"},
      {"hook panics once: it reports its own panic, then abort",
       {"hook_panics_once"},
       Ending::signal(SIGILL),
       "hook: boom\nhook: in hook\nthread panicked while panicking. aborting.\n"},
      {"hook panics again while reporting that",
       {"hook_panics_always"},
       Ending::signal(SIGILL),
       "hook: boom\nhook: in hook\nthread panicked while processing panic. aborting.\n"},
      {"set_hook while unwinding",
       {"set_hook_while_unwinding"},
       Ending::signal(SIGILL),
       report("main", "boom") + NOTE + report("main", "cannot modify the panic hook from a panicking thread", "{loc}") +
           "thread panicked while panicking. aborting.\n"},
  });
}

TEST(Panic, ForeignExceptionsAndCatchAllAreFatal) {
  check_panic_cases({
      {"C++ exception reaches catch_unwind",
       {"foreign_exception"},
       Ending::signal(SIGABRT),
       "fatal runtime error: Vorn cannot catch foreign exceptions\n"},
      {"catch (...) swallows a panic",
       {"catch_all"},
       Ending::signal(SIGABRT),
       report("main", "boom") + NOTE + "swallowed\nfatal runtime error: Vorn panics must be rethrown\n"},
  });
}

// libstdc++'s terminate handler speaks last; a panic is no C++ exception
// it could name.
constexpr const char* TERMINATE = "terminate called without an active exception\n";

TEST(Panic, LeavingANothrowDestructorTerminatesAfterTheReport) {
  check_panic_cases({
      {"an element's destructor panics while a vector is dropped",
       {"element_drop_panics"},
       Ending::signal(SIGABRT),
       report("main", "in drop") + NOTE + TERMINATE},
  });
}

TEST(ShutDown, ExitAndTheAtExitQueue) {
  std::string chain;
  for (int i = 1; i <= 10; ++i) chain += "closure " + std::to_string(i) + "\n";
  check_panic_cases({
      {"process::exit from a thread runs shut-down once", {"exit_from_thread"}, Ending::exit(2), "at exit ran\n"},
      {"one pass per registration from a closure, ten in all",
       {"at_exit_passes"},
       Ending::exit(0),
       chain + "closed at 10\n"},
      {"a panicking closure leaves the rest unrun",
       {"at_exit_panics"},
       Ending::signal(SIGABRT),
       report("main", "in at exit") + NOTE + "fatal runtime error: failed to initiate panic, error 5\n"},
      {"a second drain panics",
       {"drain_twice"},
       Ending::signal(SIGABRT),
       report("<unnamed>", "assertion failed: queue != DONE", "{loc}") + NOTE +
           "fatal runtime error: failed to initiate panic, error 5\n"},
  });
}

TEST(StandardStreams, ClosedDescriptorsAndTheExitFlush) {
  check_cases({
      {"printing with descriptor 1 closed succeeds silently", SCENARIO_STDIO, {"closed_stdout"}, {1}, Ending::exit(0),
       "survived\n"},
      {"reading with descriptor 0 closed gives 0 bytes", SCENARIO_STDIO, {"closed_stdin"}, {0}, Ending::exit(0),
       "read 0 and 0\n"},
      {"text without a newline is written at normal exit", SCENARIO_STDIO, {"no_newline"}, {}, Ending::exit(0), "",
       {}, "first line\nno newline at the end"},
      {"also under the start-up frame", SCENARIO_STDIO, {"no_newline_start"}, {}, Ending::exit(0), "", {},
       "under the start-up frame"},
      {"after the shut-down step output is unbuffered", SCENARIO_STDIO, {"after_cleanup"}, {}, Ending::exit(0), "", {},
       "buffered, then unbuffered"},
  });
}

TEST(StandardStreams, PrintingAndReading) {
  check_cases({
      {"a print inside a Display being printed lands in place; a held lock admits a print", SCENARIO_STDIO,
       {"nested"}, {}, Ending::exit(0), "", {}, "a [inner] b\nprinted while a lock is held\n"},
      {"a capture on one thread leaves another thread's output alone", SCENARIO_STDIO, {"capture"}, {},
       Ending::exit(0), "captured: captured 1\ncaptured 2\n", {}, "from the other thread\nnot captured\n"},
      {"a failed print panics with the error", SCENARIO_STDIO, {"stdout_full"}, {}, Ending::exit(101),
       "thread 'main' panicked at 'failed printing to stdout: No space left on device (os error 28)', {loc}\n"
       "note: run with `VORN_BACKTRACE=1` environment variable to display a backtrace\n"},
      {"standard error is written through", SCENARIO_STDIO, {"eprint"}, {}, Ending::exit(0), "one, two 2\n"},
      {"lines read through the locked buffered reader", SCENARIO_STDIO, {"read_lines"}, {}, Ending::exit(0),
       "3 lines\n", {}, "1: alpha\n2: beta\n3: no newline", "alpha\nbeta\nno newline"},
  });
}

TEST(StandardStreams, OnePrintIsNeverInterleavedWithAnother) {
  const Outcome outcome = run(SCENARIO_STDIO, {"whole_lines"});
  ASSERT_TRUE(WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0) << outcome.describe();
  std::string expected_line[2] = {"aaaa|aaaa", "bbbb|bbbb"};
  int seen[2] = {0, 0};
  size_t start = 0;
  while (start < outcome.out.size()) {
    size_t end = outcome.out.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    std::string line = outcome.out.substr(start, end - start);
    if (line == expected_line[0])
      ++seen[0];
    else if (line == expected_line[1])
      ++seen[1];
    else
      ADD_FAILURE() << "mixed line \"" << line << "\"";
    start = end + 1;
  }
  EXPECT_EQ(seen[0], 2000);
  EXPECT_EQ(seen[1], 2000);
}

}  // namespace
