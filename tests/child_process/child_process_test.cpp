// Child processes started through nusk::process::Command. Each case that
// starts a child runs on both routes: posix_spawnp and fork/exec (forced by
// a pre-exec action that does nothing).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "nusk/fs.hpp"
#include "nusk/prelude.hpp"
#include "nusk/sys/unix/process/process_inner/spawn.hpp"
#include "render.hpp"
#include "temp_dir.hpp"

namespace {

using namespace nusk::literals;
using nusk::process::Command;
using nusk::process::ExitStatus;
using nusk::process::Output;
using nusk::process::Stdio;
using nusk::process::Unsafe;
using test_support::render;

// Starts a small helper program whose first argument picks a report, and compares what it prints
// with what the command was told to hand over. helper() builds such a command for one route, cmd()
// does it for the parameter under test, and text() and lines() turn captured bytes into strings.
// ChildTest compares the open descriptors before and after a case, so pipes and files must be
// closed by the end of the test body. Signal and environment changes are undone in the test,
// because they belong to the whole process. The CommandModel and ExitStatusText cases start no
// child.
enum class Route { Spawn, Fork };

// The action changes nothing in the child; its mere presence rules out posix_spawn, as the
// "pre-exec action" row of WhenPosixSpawnIsUsed checks.
Command helper(Route route) {
  Command c(HELPER);
  if (route == Route::Fork) c.pre_exec(Unsafe(), []() -> nusk::io::Result<void> { return nusk::Ok(); });
  return c;
}

// Takes the length from the vector, so the bytes need no terminator and a zero byte does not cut
// the string.
std::string text(const nusk::Vec<nusk::u8>& v) {
  return std::string(reinterpret_cast<const char*>(v.as_ptr()), v.len());
}

// Splits at newlines and keeps empty lines: "a\n\nb\n" gives {"a", "", "b"}. The newline at the
// very end adds no extra entry, so an empty argument shows up as "" but an ordinary last line does
// not.
std::vector<std::string> lines(const nusk::Vec<nusk::u8>& v) {
  std::vector<std::string> out;
  std::istringstream in(text(v));
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Every child is started from here; a descriptor the spawn leaves open in
// this process fails the test.
class ChildTest : public ::testing::TestWithParam<Route> {
 protected:
  void SetUp() override { before_ = test_support::open_fds(); }
  // Runs after the locals of the test body are destroyed, so what a Child or File releases in its
  // destructor is already released. The sets must be equal, so a descriptor closed by mistake
  // fails as well.
  void TearDown() override { EXPECT_EQ(test_support::open_fds(), before_) << "a descriptor was left open"; }

  Command cmd() const { return helper(GetParam()); }

 private:
  std::set<int> before_;
};

// The returned text becomes the suffix of the test name, so it may hold only letters, digits and
// underscores and must differ for each route.
INSTANTIATE_TEST_SUITE_P(Routes, ChildTest, ::testing::Values(Route::Spawn, Route::Fork),
                         [](const auto& info) { return info.param == Route::Spawn ? "posix_spawn" : "fork"; });

TEST_P(ChildTest, ArgumentsArriveAsGiven) {
  // A space, an empty argument and a two-byte UTF-8 character would each be altered by a route
  // that passed through a shell or dropped empty strings.
  Output out = cmd().args({"args", "a b", "", "\xc3\xbc"}).output().unwrap();
  EXPECT_TRUE(out.status.success());
  EXPECT_EQ(lines(out.stdout), (std::vector<std::string>{HELPER, "args", "a b", "", "\xc3\xbc"}));

  // Argument 0 is replaced; the program run stays the helper.
  out = cmd().arg0("renamed").arg("args").output().unwrap();
  // The helper prints argv[0] as it received it, so this shows the new name while the mode in
  // argv[1] still worked.
  EXPECT_EQ(lines(out.stdout), (std::vector<std::string>{"renamed", "args"}));
}

TEST_P(ChildTest, EnvironmentChanges) {
  // Set in this process first, so that env_remove below has an inherited entry to take away.
  nusk::env::set_var("NUSK_TEST_INHERITED", "yes");
  Output out = cmd()
                   .arg("env")
                   .env("NUSK_TEST_SET", "1")
                   .env("nusk_test_set", "lower")
                   .env_remove("NUSK_TEST_INHERITED")
                   .env_remove("NUSK_TEST_NEVER_SET")
                   .output()
                   .unwrap();
  std::vector<std::string> env = lines(out.stdout);
  std::set<std::string> got(env.begin(), env.end());
  EXPECT_TRUE(got.count("NUSK_TEST_SET=1"));
  EXPECT_TRUE(got.count("nusk_test_set=lower")) << "keys differing in case are different keys";
  // rfind with start position 0 can match only at the beginning, so it returns 0 exactly when the
  // entry starts with this key.
  for (const std::string& e : env) EXPECT_NE(e.rfind("NUSK_TEST_INHERITED=", 0), 0u) << e;

  // Unchanged, the child sees this process's environment of the moment.
  out = cmd().arg("env").output().unwrap();
  // The removal above belonged to that one command; a new command inherits the variable again.
  env = lines(out.stdout);
  EXPECT_TRUE(std::set<std::string>(env.begin(), env.end()).count("NUSK_TEST_INHERITED=yes"));
  // Taken out again so that later cases in this process do not inherit it.
  nusk::env::remove_var("NUSK_TEST_INHERITED");

  // Cleared: only what is set afterwards, in key order.
  out = cmd().arg("env").env_clear().env("B", "2").env("A", "1").env_remove("B").output().unwrap();
  EXPECT_EQ(lines(out.stdout), (std::vector<std::string>{"A=1"}));
}

TEST_P(ChildTest, WorkingDirectory) {
  Output out = cmd().arg("cwd").current_dir("/").output().unwrap();
  EXPECT_EQ(text(out.stdout), "/\n");
  // The helper exists and only the directory is missing; the failure must still come back as an
  // error from output(), not as an exit status of the child.
  nusk::io::Error e = cmd().arg("cwd").current_dir("/nonexistent-dir-of-nusk").output().unwrap_err();
  EXPECT_EQ(e.kind(), nusk::io::ErrorKind::NotFound);
}

TEST_P(ChildTest, OnlyTheThreeStreamsReachTheChild) {
  // Descriptors this process already had without close-on-exec (from
  // whatever started it) are not ours to hide.
  std::set<int> expected = {0, 1, 2};
  // Collected before the file and the pipes below are opened. Taken later, the set would accept
  // those descriptors if they lacked close-on-exec, and the test could no longer catch them
  // leaking.
  for (int fd : test_support::open_fds())
    if (fd > 2 && !test_support::has_cloexec(fd)) expected.insert(fd);
  nusk::fs::File open_file = nusk::fs::File::open("/dev/null").unwrap();
  // This child keeps running because its cat waits for input, so the parent's ends of two pipes
  // stay open while the second child lists its descriptors.
  nusk::process::Child busy = helper(Route::Spawn).arg("cat").stdin(Stdio::piped()).stdout(Stdio::piped()).spawn().unwrap();

  Output out = cmd().arg("fds").output().unwrap();
  std::set<int> got;
  std::istringstream in(text(out.stdout));
  for (int fd; in >> fd;) got.insert(fd);
  EXPECT_EQ(got, expected);
  // wait closes the piped stdin, which ends cat; without that it would go on reading.
  EXPECT_TRUE(busy.wait().unwrap().success());
}

TEST_P(ChildTest, ExitCodesAndSignals) {
  ExitStatus s = cmd().args({"exit", "3"}).status().unwrap();
  EXPECT_FALSE(s.success());
  // A normal exit has a code and no signal; the death by signal below has a signal and no code. At
  // most one of the two is ever set for a finished child.
  EXPECT_EQ(s.code(), nusk::Some(3));
  EXPECT_EQ(s.signal(), nusk::None);
  EXPECT_EQ(render("{}"_f, s), "exit code: 3");

  // The helper raises the signal on itself and returns 93 if it survives, so a signal that did not
  // kill it would show up as an exit code.
  s = cmd().args({"signal", "9"}).status().unwrap();
  EXPECT_FALSE(s.success());
  EXPECT_EQ(s.code(), nusk::None);
  EXPECT_EQ(s.signal(), nusk::Some(9));
  EXPECT_EQ(render("{}"_f, s), "signal: 9");

  EXPECT_TRUE(cmd().args({"exit", "0"}).status().unwrap().success());
}

TEST_P(ChildTest, SignalsAreResetForTheChild) {
  // This process ignores SIGPIPE and blocks a signal; the child must see
  // neither.
  struct sigaction ignore = {}, old_pipe;
  // An ignored signal stays ignored across exec, so the child sees the default only if the spawn
  // resets it.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old_pipe);
  // The mask is per thread, and a child starts with the mask of the thread that spawned it, so
  // blocking the signal here is enough to test the reset.
  sigset_t block, old_mask;
  ::sigemptyset(&block);
  ::sigaddset(&block, SIGUSR1);
  ::pthread_sigmask(SIG_BLOCK, &block, &old_mask);
  Output out = cmd().arg("signals").output().unwrap();
  ::pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  ::sigaction(SIGPIPE, &old_pipe, nullptr);
  // Compared only after this process has its own action and mask back. The helper looks at signals
  // 1 to 31, so SIGUSR1 left blocked would print "nonempty".
  EXPECT_EQ(text(out.stdout), "pipe=default mask=empty\n");
}

TEST_P(ChildTest, ProcessGroup) {
  // Group 0 asks for a new group named after the child's own pid, which makes it the leader.
  // Without the call the child stays in the group of this process.
  EXPECT_EQ(text(cmd().arg("pgrp").process_group(0).output().unwrap().stdout), "leader\n");
  EXPECT_EQ(text(cmd().arg("pgrp").output().unwrap().stdout), "member\n");
}

TEST_P(ChildTest, MissingProgramIsNotFound) {
  Command c("/nonexistent/program-of-nusk");
  // The program differs from the helper, so cmd() cannot be used and the fork route is forced by
  // hand.
  if (GetParam() == Route::Fork) c.pre_exec(Unsafe(), []() -> nusk::io::Result<void> { return nusk::Ok(); });
  nusk::io::Error e = c.spawn().unwrap_err();
  EXPECT_EQ(e.kind(), nusk::io::ErrorKind::NotFound);
  // On the fork route exec fails in the child, so the number has to travel back to the parent to
  // be seen here.
  EXPECT_EQ(e.raw_os_error(), nusk::Some(ENOENT));
  // Searched in PATH too.
  EXPECT_EQ(Command("no-such-program-of-nusk").status().unwrap_err().kind(), nusk::io::ErrorKind::NotFound);
  // A uid, even this process's own, takes the fork route.
  EXPECT_EQ(Command("no-such-program-of-nusk").uid(::getuid()).status().unwrap_err().kind(),
            nusk::io::ErrorKind::NotFound);
}

TEST_P(ChildTest, NulBytesFailBeforeAnythingStarts) {
  // The explicit length 3 keeps the bytes 'a', 0, 'b'; measured as a C string it would end after
  // the 'a'.
  const nusk::str with_nul("a\0b", 3);
  // One command for each place that takes a string: program, argument, argument 0, directory,
  // variable name and variable value.
  std::vector<Command> cases;
  cases.push_back(Command(with_nul));
  cases.push_back(cmd().arg(with_nul));
  cases.push_back(cmd().arg0(with_nul));
  cases.push_back(cmd().current_dir(with_nul));
  cases.push_back(cmd().env(with_nul, "v"));
  cases.push_back(cmd().env("K", with_nul));
  for (Command& c : cases) {
    SCOPED_TRACE(render("{:?}"_f, c));
    // A piped stream would be made before a fork: none may be left.
    c.stdout(Stdio::piped());
    nusk::io::Error e = c.spawn().unwrap_err();
    EXPECT_EQ(e.kind(), nusk::io::ErrorKind::InvalidInput);
    EXPECT_EQ(render("{}"_f, e), "nul byte found in provided data");
  }
  // Index 1 is the case with the bad argument, so a case inserted before it would break this line.
  // The argument is shown as a placeholder, not as its bytes.
  EXPECT_EQ(render("{:?}"_f, cases[1]), "\"" HELPER "\" \"<string-with-nul>\"");
}

TEST_P(ChildTest, PipesBothWays) {
  nusk::process::Child child = cmd().arg("cat").stdin(Stdio::piped()).stdout(Stdio::piped()).spawn().unwrap();
  // Stops the test here if a pipe is missing, because both are dereferenced below.
  ASSERT_TRUE(child.stdin.is_some() && child.stdout.is_some());
  // stderr was not asked to be piped, and spawn() gives the parent no handle for such a stream.
  EXPECT_TRUE(child.stderr.is_none());
  child.stdin->write_all("hello\n").unwrap();
  // wait closes stdin, so cat ends.
  EXPECT_TRUE(child.wait().unwrap().success());
  // Reading after the wait works because six bytes fit in the pipe. With more output than a pipe
  // holds, cat would block on writing and the wait would never return.
  nusk::String got;
  child.stdout->read_to_string(got).unwrap();
  EXPECT_EQ(nusk::str(got), "hello\n");

  // output() gives a child without its own stdin choice /dev/null.
  Output out = cmd().arg("cat").output().unwrap();
  EXPECT_TRUE(out.status.success());
  EXPECT_EQ(out.stdout.len(), 0u);
}

TEST_P(ChildTest, StreamsFromFilesAndOtherChildren) {
  test_support::TempDir dir;
  std::string path = dir.join("out.txt");
  nusk::process::Child first = cmd().args({"args", "x"}).stdout(Stdio::piped()).spawn().unwrap();
  // The read end moves into the second command, whose cat runs until the first child closes its
  // side. The first child is therefore waited for only afterwards.
  Output second = cmd().arg("cat").stdin(std::move(*first.stdout)).output().unwrap();
  // Moving out of the contents leaves the Option itself set; this marks the stream as gone before
  // the child is used again.
  first.stdout = nusk::None;
  EXPECT_EQ(lines(second.stdout), (std::vector<std::string>{HELPER, "args", "x"}));
  EXPECT_TRUE(first.wait().unwrap().success());

  // The command owns the file and may give it to every spawn.
  Command to_file = cmd();
  // The file is created, and so truncated, once. Both runs write through that one open file, so
  // the second continues where the first stopped and the text appears twice.
  to_file.args({"args", "f"}).stdout(nusk::fs::File::create(path).unwrap());
  EXPECT_TRUE(to_file.status().unwrap().success());
  EXPECT_TRUE(to_file.status().unwrap().success());
  EXPECT_EQ(nusk::fs::read_to_string(path).unwrap(),
            nusk::str(HELPER "\nargs\nf\n" HELPER "\nargs\nf\n"));
}

TEST_P(ChildTest, OutputOfBothPipesBeyondTheirBuffers) {
  constexpr long N = 1 << 20;
  // The helper alternates blocks of 8192 bytes, 128 on each stream. Reading one pipe to its end
  // before the other would hang: the unread pipe fills up, the helper blocks on it and never
  // finishes the first.
  Output out = cmd().args({"flood", "1048576"}).output().unwrap();
  EXPECT_TRUE(out.status.success());
  // Lengths are asserted first, so a short read ends the test before a megabyte of text is
  // compared and printed.
  ASSERT_EQ(out.stdout.len(), static_cast<nusk::usize>(N));
  ASSERT_EQ(out.stderr.len(), static_cast<nusk::usize>(N));
  EXPECT_EQ(text(out.stdout), std::string(N, 'o'));
  EXPECT_EQ(text(out.stderr), std::string(N, 'e'));
}

TEST_P(ChildTest, WaitKillAndTheCachedStatus) {
  nusk::process::Child child = cmd().arg("pause").spawn().unwrap();
  // The helper sleeps until a signal comes, so None here means still running, and the call returns
  // without waiting.
  EXPECT_EQ(child.try_wait().unwrap(), nusk::None);
  child.kill().unwrap();
  ExitStatus s = child.wait().unwrap();
  EXPECT_EQ(s.signal(), nusk::Some(SIGKILL));
  // The child is reaped: waitpid would now fail, so these come from the
  // kept status.
  EXPECT_EQ(child.try_wait().unwrap(), nusk::Some(s));
  EXPECT_EQ(child.try_wait().unwrap(), nusk::Some(s));
  EXPECT_EQ(child.wait().unwrap(), s);
  // Once reaped, the pid may be given to another process, so kill must refuse with the library's
  // own error.
  nusk::io::Error e = child.kill().unwrap_err();
  EXPECT_EQ(e.kind(), nusk::io::ErrorKind::InvalidInput);
  EXPECT_EQ(render("{}"_f, e), "invalid argument: can't kill an exited process");
}

TEST(ChildProcess, TryWaitSeesAnExit) {
  nusk::process::Child child = Command("/bin/true").spawn().unwrap();
  ::siginfo_t info;
  // Waits without reaping, so try_wait is sure to find it ended.
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(child.id()), &info, WEXITED | WNOWAIT), 0);
  // A raw status of 0 is a normal exit with code 0.
  EXPECT_EQ(child.try_wait().unwrap(), nusk::Some(ExitStatus::from_raw(0)));
}

TEST(ChildProcess, ShellAndTrue) {
  EXPECT_TRUE(Command("/bin/true").status().unwrap().success());
  Output out = Command("/bin/sh").args({"-c", "echo out; echo err >&2; exit 4"}).output().unwrap();
  EXPECT_EQ(text(out.stdout), "out\n");
  EXPECT_EQ(text(out.stderr), "err\n");
  EXPECT_EQ(out.status.code(), nusk::Some(4));
}

TEST(ChildProcess, SpawnsWhileTheEnvironmentChanges) {
  // Children are started on two routes from several threads while another
  // thread changes the environment: each spawn reads or copies `environ`
  // under the environment lock, so none sees a freed entry.
  std::atomic<bool> stop{false};
  // Sets and removes the same key in a tight loop, so the entries of the environment keep changing
  // while the children start.
  std::thread changer([&] {
    for (int i = 0; !stop.load(); ++i) {
      nusk::env::set_var("NUSK_TEST_CHURN", std::to_string(i));
      nusk::env::remove_var("NUSK_TEST_CHURN");
    }
  });
  std::vector<std::thread> spawners;
  for (int t = 0; t < 4; ++t)
    spawners.emplace_back([t] {
      for (int i = 0; i < 10; ++i) {
        Command c("/bin/true");
        // Odd threads add a variable of their own and even ones use the environment unchanged.
        // Together with the odd and even rounds below, each of the four combinations is tried 10
        // times among 40 spawns.
        if (t % 2 == 1) c.env("NUSK_TEST_OWN", "1");
        if (i % 2 == 1) c.pre_exec(Unsafe(), []() -> nusk::io::Result<void> { return nusk::Ok(); });
        EXPECT_TRUE(c.status().unwrap().success());
      }
    });
  for (std::thread& s : spawners) s.join();
  // Set only after every spawner is joined, so that the environment is still changing during the
  // last spawn.
  stop = true;
  changer.join();
}

TEST(ChildProcess, PreExecActions) {
  // In order, in the child, with the streams already in place.
  Output out = Command("/bin/true")
                   .pre_exec(Unsafe(), []() -> nusk::io::Result<void> {
                     ::write(1, "1", 1);
                     return nusk::Ok();
                   })
                   .pre_exec(Unsafe(), []() -> nusk::io::Result<void> {
                     ::write(1, "2", 1);
                     return nusk::Ok();
                   })
                   .output()
                   .unwrap();
  // /bin/true prints nothing, so both bytes come from the actions, and their order is the order of
  // registration.
  EXPECT_EQ(text(out.stdout), "12");

  nusk::io::Error e = Command("/bin/true")
                          .pre_exec(Unsafe(), []() -> nusk::io::Result<void> {
                            return nusk::Err(nusk::io::Error::from_raw_os_error(EPERM));
                          })
                          .status()
                          .unwrap_err();
  // The action fails in the child, before exec; the parent gets its error number from status()
  // instead of an exit status.
  EXPECT_EQ(e.raw_os_error(), nusk::Some(EPERM));
  // An error without a number arrives as EINVAL.
  e = Command("/bin/true")
          .pre_exec(Unsafe(), []() -> nusk::io::Result<void> { return nusk::Err(nusk::io::ErrorKind::Other); })
          .status()
          .unwrap_err();
  EXPECT_EQ(e.raw_os_error(), nusk::Some(EINVAL));
}

TEST(ChildProcess, ChildThatCannotReportItsFailure) {
  // The action closes the report pipe, then fails: the child cannot send
  // its error and ends with the fatal runtime error; the parent sees a
  // closed pipe, as after a successful exec.
  Command c("/bin/true");
  // stderr is piped so that the child's last message can be read below.
  c.stderr(Stdio::piped()).pre_exec(Unsafe(), []() -> nusk::io::Result<void> {
    // Starts at 3 to keep the standard streams, since the message goes to descriptor 2. The number
    // of the report pipe is not known here, so the whole range is closed.
    for (int fd = 3; fd < 1024; ++fd) ::close(fd);
    return nusk::Err(nusk::io::Error::from_raw_os_error(EPERM));
  });
  // unwrap succeeds although /bin/true never ran; the failure shows only in the status and the
  // message.
  nusk::process::Child child = c.spawn().unwrap();
  Output out = std::move(child).wait_with_output().unwrap();
  EXPECT_EQ(out.status.signal(), nusk::Some(SIGABRT));
  EXPECT_NE(text(out.stderr).find("fatal runtime error: assertion failed: output.write(&bytes).is_ok()"),
            std::string::npos)
      << text(out.stderr);
}

TEST(ChildProcessDeathTest, ExecReplacesTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A successful exec never returns, so it needs a process of its own. If it does return, the code
  // is 100 plus the error number, for example 102 for ENOENT, which cannot be taken for the
  // expected 7.
  EXPECT_EXIT(
      {
        nusk::io::Error e = Command(HELPER).args({"exit", "7"}).exec();
        std::_Exit(100 + e.raw_os_error().unwrap_or(0));
      },
      ::testing::ExitedWithCode(7), "");
  EXPECT_EXIT(
      {
        nusk::io::Error e = Command("/nonexistent/program-of-nusk").exec();
        std::_Exit(e.kind() == nusk::io::ErrorKind::NotFound ? 42 : 1);
      },
      ::testing::ExitedWithCode(42), "");
}

// stdout given as this process's descriptor 2 and stderr as its 1: the
// child moves its streams onto 1 and 2 one after the other, so each choice
// must be a copy made before, or both would end up on one pipe.
[[noreturn]] void run_with_swapped_streams() {
  // Pipe a becomes descriptor 1 and pipe b descriptor 2 of this process. The command swaps them,
  // so "out" must arrive in b and "err" in a.
  int a[2];
  int b[2];
  if (::pipe(a) != 0 || ::pipe(b) != 0 || ::dup2(a[1], 1) != 1 || ::dup2(b[1], 2) != 2) std::_Exit(2);
  ExitStatus s = Command("/bin/sh")
                     .args({"-c", "echo out; echo err >&2"})
                     .stdout(nusk::fs::File::from_raw_fd(2))
                     .stderr(nusk::fs::File::from_raw_fd(1))
                     .status()
                     .unwrap();
  // Zeroed, and read with one byte less than their size, so both stay terminated strings.
  char got_a[16] = {};
  char got_b[16] = {};
  ::close(a[1]);
  ::close(b[1]);
  // status() has already waited for the shell, so both lines are in the pipes by now.
  ssize_t na = ::read(a[0], got_a, sizeof got_a - 1);
  ssize_t nb = ::read(b[0], got_b, sizeof got_b - 1);
  bool ok = s.success() && na == 4 && nb == 4 && std::string(got_a) == "err\n" && std::string(got_b) == "out\n";
  // Descriptors 1 and 2 are pipes at this point, so the result is reported through the exit code
  // alone; 2 above means the setup failed.
  std::_Exit(ok ? 0 : 1);
}

TEST(ChildProcessDeathTest, StandardDescriptorsSwapped) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(run_with_swapped_streams(), ::testing::ExitedWithCode(0), "");
}

TEST(CommandModel, ArgumentsAndArgv) {
  Command c("prog");
  EXPECT_EQ(c.get_args().len(), 0u);
  // A reference to the command's own state, so the calls below show through it. get_argv() is
  // asked again after each change instead of keeping the pointer.
  const auto& inner = c.as_inner();
  EXPECT_STREQ(inner.get_argv()[0], "prog");
  EXPECT_EQ(inner.get_argv()[1], nullptr);
  c.args({"a", "b"});
  // argv holds the program first: {"prog", "a", "b", nullptr}. get_args() leaves the program out,
  // which is why its length was 0 above.
  EXPECT_STREQ(inner.get_argv()[2], "b");
  EXPECT_EQ(inner.get_argv()[3], nullptr);
  EXPECT_EQ(render("{:?}"_f, c.get_args()), "[\"a\", \"b\"]");
  EXPECT_EQ(c.get_program(), nusk::ffi::OsStr("prog"));
  EXPECT_EQ(render("{:?}"_f, c), "\"prog\" \"a\" \"b\"");
  c.arg0("x");
  // With a different argument 0, the program really run is shown in brackets before the argument
  // list.
  EXPECT_EQ(render("{:?}"_f, c), "[\"prog\"] \"x\" \"a\" \"b\"");
  EXPECT_EQ(c.get_current_dir(), nusk::None);
  c.current_dir("/tmp");
  EXPECT_EQ(c.get_current_dir(), nusk::Some(nusk::path::Path("/tmp")));
  EXPECT_EQ(render("{:?}"_f, Stdio::piped()), "Stdio { .. }");
}

TEST(CommandModel, EnvironmentChangesAndPath) {
  struct Case {
    const char* name;
    void (*build)(Command&);
    const char* envs;
    bool changed_path;
  };
  // Without a clear, a removal must be recorded, because it has to hide an inherited value; after
  // a clear there is nothing to hide and the list stays empty. Clearing counts as a change of
  // PATH, since the inherited one is lost too.
  const Case cases[] = {
      {"remove without clear", [](Command& c) { c.env_remove("K"); }, "[(\"K\", None)]", false},
      {"clear then remove", [](Command& c) { c.env_clear().env_remove("K"); }, "[]", true},
      {"set in key order", [](Command& c) { c.env("B", "2").env("A", "1"); },
       "[(\"A\", Some(\"1\")), (\"B\", Some(\"2\"))]", false},
      {"PATH", [](Command& c) { c.env("PATH", "/x"); }, "[(\"PATH\", Some(\"/x\"))]", true},
      {"PATH removed", [](Command& c) { c.env_remove("PATH"); }, "[(\"PATH\", None)]", true},
      {"Path is another key", [](Command& c) { c.env("Path", "/x"); }, "[(\"Path\", Some(\"/x\"))]", false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Command c("prog");
    k.build(c);
    EXPECT_EQ(render("{:?}"_f, c.get_envs()), std::string("CommandEnvs { iter: ") + k.envs + " }");
    EXPECT_EQ(c.as_inner().env().have_changed_path(), k.changed_path);
  }
  Command c("prog");
  c.env("A", "1").env_remove("B");
  // A removed key stays in the map as None, which is how it differs from a key never mentioned.
  EXPECT_EQ(render("{:?}"_f, c.as_inner().env()),
            "CommandEnv { clear: false, saw_path: false, vars: {\"A\": Some(\"1\"), \"B\": None} }");
}

TEST(CommandModel, WhenPosixSpawnIsUsed) {
  using nusk::sys::unix::process::process_inner::can_posix_spawn;
  using Version = nusk::Option<std::pair<nusk::usize, nusk::usize>>;
  const Version v2_36 = std::pair<nusk::usize, nusk::usize>(2, 36);
  struct Case {
    const char* name;
    void (*build)(Command&);
    Version version;
    bool has_addchdir;
    bool expected;
  };
  // The lowest accepted version is 2.24, and 3.0 passes because the major number is compared
  // first. The rows that expect a refusal because of a setting use version 2.36 with addchdir
  // available, so only that setting can cause it. User 0, group 0 and an empty group list still
  // count as set.
  const Case cases[] = {
      {"plain", [](Command&) {}, v2_36, false, true},
      {"C library 2.24", [](Command&) {}, std::pair<nusk::usize, nusk::usize>(2, 24), false, true},
      {"C library 2.23", [](Command&) {}, std::pair<nusk::usize, nusk::usize>(2, 23), false, false},
      {"C library 3.0", [](Command&) {}, std::pair<nusk::usize, nusk::usize>(3, 0), false, true},
      {"C library unknown", [](Command&) {}, nusk::None, true, false},
      {"directory with addchdir", [](Command& c) { c.current_dir("/"); }, v2_36, true, true},
      {"directory without addchdir", [](Command& c) { c.current_dir("/"); }, v2_36, false, false},
      {"uid", [](Command& c) { c.uid(0); }, v2_36, true, false},
      {"gid", [](Command& c) { c.gid(0); }, v2_36, true, false},
      {"groups", [](Command& c) { c.groups({}); }, v2_36, true, false},
      {"PATH changed", [](Command& c) { c.env("PATH", "/bin"); }, v2_36, true, false},
      {"environment cleared", [](Command& c) { c.env_clear(); }, v2_36, true, false},
      {"other variable", [](Command& c) { c.env("X", "1"); }, v2_36, true, true},
      {"pre-exec action",
       [](Command& c) { c.pre_exec(Unsafe(), []() -> nusk::io::Result<void> { return nusk::Ok(); }); }, v2_36,
       true, false},
      {"process group", [](Command& c) { c.process_group(0); }, v2_36, true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Command c("prog");
    k.build(c);
    // Version and addchdir support are passed in, so the result does not depend on the C library
    // of the machine running the test.
    EXPECT_EQ(can_posix_spawn(c.as_inner(), k.version, k.has_addchdir), k.expected);
  }
}

TEST(ExitStatusText, DecodingAndForms) {
  struct Case {
    int raw;
    const char* display;
    nusk::Option<int> code;
    nusk::Option<int> signal;
    bool success;
  };
  // Raw values follow the Linux wait status: the exit code sits in bits 8 to 15, the signal in the
  // low 7 bits, and 0x80 marks a core dump. So 3 << 8 is exit code 3, and 6 | 0x80 is signal 6
  // with a dump. Stopped and continued children have not ended and have neither code nor signal.
  const Case cases[] = {
      {0, "exit code: 0", 0, nusk::None, true},
      {3 << 8, "exit code: 3", 3, nusk::None, false},
      {255 << 8, "exit code: 255", 255, nusk::None, false},
      {9, "signal: 9", nusk::None, 9, false},
      {6 | 0x80, "signal: 6 (core dumped)", nusk::None, 6, false},
      {(19 << 8) | 0x7f, "stopped (not terminated) by signal: 19", nusk::None, nusk::None, false},
      {0xffff, "continued (WIFCONTINUED)", nusk::None, nusk::None, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.display);
    ExitStatus s = ExitStatus::from_raw(k.raw);
    EXPECT_EQ(render("{}"_f, s), k.display);
    EXPECT_EQ(s.code(), k.code);
    EXPECT_EQ(s.signal(), k.signal);
    EXPECT_EQ(s.success(), k.success);
    // Agrees with the C library's own decoding.
    EXPECT_EQ(s.code().is_some(), WIFEXITED(k.raw));
    EXPECT_EQ(s.signal().is_some(), WIFSIGNALED(k.raw));
  }
  // 768 is 3 << 8: the debug form shows the raw status, not the exit code 3.
  EXPECT_EQ(render("{:?}"_f, ExitStatus::from_raw(768)), "ExitStatus(ExitStatus(768))");
}

TEST(OutputForm, TextOrBytes) {
  // The byte 0xff never occurs in valid UTF-8, so stderr must be shown as a list of numbers while
  // stdout is shown as quoted text.
  Output out{ExitStatus::from_raw(0), nusk::Vec<nusk::u8>::from(nusk::str("hi\n").as_bytes()),
             nusk::Vec<nusk::u8>::from(nusk::Slice<const nusk::u8>(reinterpret_cast<const nusk::u8*>("\xff"), 1))};
  EXPECT_EQ(render("{:?}"_f, out),
            "Output { status: ExitStatus(ExitStatus(0)), stdout: \"hi\\n\", stderr: [255] }");
  nusk::process::Child child = Command("/bin/true").stdout(Stdio::piped()).spawn().unwrap();
  EXPECT_EQ(render("{:?}"_f, child), "Child { stdin: None, stdout: Some(ChildStdout { .. }), stderr: None }");
  EXPECT_TRUE(child.wait().unwrap().success());
}

}  // namespace
