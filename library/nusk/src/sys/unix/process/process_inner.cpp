// Starting, waiting for and killing children; the text of a wait status.

#include "nusk/sys/unix/process/process_inner.hpp"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>

#include "nusk/sys/unix/cvt.hpp"
#include "nusk/sys/unix/os.hpp"
#include "nusk/sys/unix/os/env.hpp"
#include "nusk/sys_common/util.hpp"
#include "vesh/assert.hpp"
#include "vesh/fmt/format_args.hpp"
#include "vesh/fmt/format_string.hpp"
#include "vesh/panicking.hpp"

namespace nusk::sys::unix::process::process_inner {

using namespace vesh::literals;
using process_common::ChildPipes;
using process_common::CStringArray;
using vesh::u8;
using vesh::usize;

vesh::fmt::Result ExitStatus::display(vesh::fmt::Formatter& f) const {
  if (vesh::Option<i32> c = code()) return vesh::fmt::write(f, "exit code: {}"_f, *c);
  if (vesh::Option<i32> s = signal()) {
    if (core_dumped()) return vesh::fmt::write(f, "signal: {} (core dumped)"_f, *s);
    return vesh::fmt::write(f, "signal: {}"_f, *s);
  }
  if (vesh::Option<i32> s = stopped_signal())
    return vesh::fmt::write(f, "stopped (not terminated) by signal: {}"_f, *s);
  // Only 0xffff is left: the low byte 0x7f with no signal number is a
  // stop, every other low byte a signal or an exit.
  return f.write_str("continued (WIFCONTINUED)");
}

io::Result<void> Process::kill() {
  // The id of a reaped child may already name another process.
  if (status_.is_some())
    return vesh::Err(io::Error(io::ErrorKind::InvalidInput, "invalid argument: can't kill an exited process"));
  VORN_TRY(cvt(::kill(pid_, SIGKILL)));
  return vesh::Ok();
}

io::Result<ExitStatus> Process::wait() {
  if (status_.is_some()) return vesh::Ok(*status_);
  int status = 0;
  VORN_TRY(cvt_r([&] { return ::waitpid(pid_, &status, 0); }));
  status_ = ExitStatus(status);
  return vesh::Ok(*status_);
}

io::Result<vesh::Option<ExitStatus>> Process::try_wait() {
  if (status_.is_some()) return vesh::Ok(vesh::Option<ExitStatus>(*status_));
  int status = 0;
  pid_t pid = VORN_TRY(cvt(::waitpid(pid_, &status, WNOHANG)));
  if (pid == 0) return vesh::Ok(vesh::Option<ExitStatus>());
  status_ = ExitStatus(status);
  return vesh::Ok(vesh::Option<ExitStatus>(*status_));
}

namespace {

using AddChdir = int (*)(posix_spawn_file_actions_t*, const char*);

// 0: not looked up yet; 1: absent; anything else: the function.
constinit std::atomic<usize> ADDCHDIR{0};

AddChdir addchdir() {
  usize f = ADDCHDIR.load(std::memory_order_acquire);
  if (f == 0) {
    void* sym = ::dlsym(RTLD_DEFAULT, "posix_spawn_file_actions_addchdir_np");
    f = sym == nullptr ? 1 : reinterpret_cast<usize>(sym);
    ADDCHDIR.store(f, std::memory_order_release);
  }
  if (f == 1) return nullptr;
  return reinterpret_cast<AddChdir>(f);
}

io::Error nul_error() { return io::Error(io::ErrorKind::InvalidInput, "nul byte found in provided data"); }

// Moves `fd` onto `target` for the child. A descriptor already in place
// still has its close-on-exec flag (every descriptor of ours does), which
// dup2 onto itself would leave set: the child would start without it.
io::Result<void> install(vesh::Option<i32> fd, int target) {
  if (fd.is_none()) return vesh::Ok();
  if (*fd == target) {
    VORN_TRY(cvt(::fcntl(target, F_SETFD, 0)));
    return vesh::Ok();
  }
  VORN_TRY(cvt_r([&] { return ::dup2(*fd, target); }));
  return vesh::Ok();
}

// The set-up steps and the exec, in this process. Returns only on failure.
io::Error do_exec(Command& cmd, const ChildPipes& pipes, const vesh::Option<CStringArray>& envp) {
#define VORN_STEP(expr)                                                   \
  do {                                                                    \
    io::Result<void> vorn_step_ = (expr);                                 \
    if (vorn_step_.is_err()) return std::move(vorn_step_).error_unchecked(); \
  } while (false)
  VORN_STEP(install(pipes.stdin.fd(), 0));
  VORN_STEP(install(pipes.stdout.fd(), 1));
  VORN_STEP(install(pipes.stderr.fd(), 2));
  if (vesh::Option<vesh::Slice<const vesh::u32>> groups = cmd.get_groups()) {
    static_assert(sizeof(gid_t) == sizeof(vesh::u32));
    if (::setgroups(groups->len(), reinterpret_cast<const gid_t*>(groups->as_ptr())) == -1)
      return io::Error::last_os_error();
  }
  if (vesh::Option<vesh::u32> gid = cmd.get_gid())
    if (::setgid(*gid) == -1) return io::Error::last_os_error();
  if (vesh::Option<vesh::u32> uid = cmd.get_uid()) {
    // Drops the supplementary groups when running as root; fails harmlessly
    // otherwise. Groups chosen explicitly were set above.
    if (cmd.get_groups().is_none()) (void)::setgroups(0, nullptr);
    if (::setuid(*uid) == -1) return io::Error::last_os_error();
  }
  if (vesh::Option<ffi::CStr> dir = cmd.get_cwd())
    if (::chdir(dir->as_ptr()) == -1) return io::Error::last_os_error();
  if (vesh::Option<i32> pgroup = cmd.get_pgroup())
    if (::setpgid(0, *pgroup) == -1) return io::Error::last_os_error();
  // This library ignores SIGPIPE in its own process; a program expects the
  // default, and an empty signal mask.
  sigset_t set;
  ::sigemptyset(&set);
  int r = ::pthread_sigmask(SIG_SETMASK, &set, nullptr);
  if (r != 0) return io::Error::from_raw_os_error(r);
  if (::signal(SIGPIPE, SIG_DFL) == SIG_ERR) return io::Error::last_os_error();
  for (process_common::PreExecAction& action : cmd.get_closures()) VORN_STEP(action());
#undef VORN_STEP
  char** saved = ::environ;
  if (envp.is_some()) ::environ = const_cast<char**>(envp->as_ptr());
  ::execvp(cmd.get_program_cstr().as_ptr(), cmd.get_argv());
  int e = os::errno_();
  ::environ = saved;
  return io::Error::from_raw_os_error(e);
}

// The forked child: the set-up steps and the exec, or the error number
// sent to the parent. A panic in a pre-exec action ends here, through
// std::terminate, instead of unwinding into the copy of the parent.
[[noreturn]] void run_child(Command& cmd, const ChildPipes& pipes, const vesh::Option<CStringArray>& envp,
                            int report) noexcept {
  io::Error error = do_exec(cmd, pipes, envp);
  vesh::u32 code = static_cast<vesh::u32>(error.raw_os_error().unwrap_or(EINVAL));
  const u8 bytes[8] = {static_cast<u8>(code >> 24), static_cast<u8>(code >> 16), static_cast<u8>(code >> 8),
                       static_cast<u8>(code),       'N',
                       'O',                         'E',
                       'X'};
  if (::write(report, bytes, sizeof bytes) != static_cast<ssize_t>(sizeof bytes)) {
    const vesh::str pieces[] = {"assertion failed: output.write(&bytes).is_ok()"};
    sys_common::util::abort(vesh::fmt::Arguments::new_const(pieces));
  }
  // No exit handler of the parent's program runs in its copy.
  ::_exit(1);
}

// The parent waits for a child whose set-up could not be read.
void reap(Process& p) {
  if (p.wait().is_err()) vesh::panicking::panic("wait() should either return Ok or panic");
}

io::Result<Process> fork_exec(Command& cmd, const ChildPipes& pipes, const vesh::Option<CStringArray>& envp) {
  int fds[2];
  VORN_TRY(cvt(::pipe2(fds, O_CLOEXEC)));
  fd::FileDesc input(fds[0]);
  vesh::Option<fd::FileDesc> output{fd::FileDesc(fds[1])};
  pid_t pid;
  int fork_errno;
  {
    os::EnvReadGuard guard;
    pid = ::fork();
    fork_errno = os::errno_();
  }
  if (pid == -1) return vesh::Err(io::Error::from_raw_os_error(fork_errno));
  if (pid == 0) {
    ::close(fds[0]);
    run_child(cmd, pipes, envp, fds[1]);
  }
  output = vesh::None;
  Process p(pid);
  u8 bytes[8];
  ssize_t n;
  int read_errno = 0;
  for (;;) {
    n = ::read(input.raw(), bytes, sizeof bytes);
    if (n != -1) break;
    read_errno = os::errno_();
    if (read_errno != EINTR) break;
  }
  if (n == 0) return vesh::Ok(p);
  if (n == 8) {
    const u8 footer[4] = {'N', 'O', 'E', 'X'};
    VORN_ASSERT_EQ(vesh::Slice<const u8>(bytes + 4, 4), vesh::Slice<const u8>(footer, 4),
                   "Validation on the CLOEXEC pipe failed: {:?}"_f, vesh::Slice<const u8>(bytes, 8));
    reap(p);
    vesh::u32 code = (vesh::u32{bytes[0]} << 24) | (vesh::u32{bytes[1]} << 16) | (vesh::u32{bytes[2]} << 8) |
                     vesh::u32{bytes[3]};
    return vesh::Err(io::Error::from_raw_os_error(static_cast<i32>(code)));
  }
  reap(p);
  if (n == -1) {
    io::Error e = io::Error::from_raw_os_error(read_errno);
    vesh::panicking::panic_fmt(vesh::fmt::format_args("the CLOEXEC pipe failed: {:?}"_f, e).as_arguments());
  }
  vesh::panicking::panic("short read on the CLOEXEC pipe");
}

// Some(process) when posix_spawnp started the child, None when the command
// needs the fork path.
io::Result<vesh::Option<Process>> try_posix_spawn(const Command& cmd, const ChildPipes& pipes,
                                                  const vesh::Option<CStringArray>& envp) {
  AddChdir chdir_action = cmd.get_cwd().is_some() ? addchdir() : nullptr;
  if (!can_posix_spawn(cmd, os::glibc_version(), chdir_action != nullptr)) return vesh::Ok(vesh::Option<Process>());

  struct Attributes {
    posix_spawnattr_t value;
    bool live = false;
    ~Attributes() {
      if (live) ::posix_spawnattr_destroy(&value);
    }
  } attrs;
  struct Actions {
    posix_spawn_file_actions_t value;
    bool live = false;
    ~Actions() {
      if (live) ::posix_spawn_file_actions_destroy(&value);
    }
  } actions;
#define VORN_SPAWN_CALL(expr)                                          \
  do {                                                                 \
    int vorn_rc_ = (expr);                                             \
    if (vorn_rc_ != 0) return vesh::Err(io::Error::from_raw_os_error(vorn_rc_)); \
  } while (false)
  VORN_SPAWN_CALL(::posix_spawnattr_init(&attrs.value));
  attrs.live = true;
  VORN_SPAWN_CALL(::posix_spawn_file_actions_init(&actions.value));
  actions.live = true;
  const vesh::Option<i32> fds[3] = {pipes.stdin.fd(), pipes.stdout.fd(), pipes.stderr.fd()};
  for (int target = 0; target < 3; ++target)
    if (fds[target].is_some())
      VORN_SPAWN_CALL(::posix_spawn_file_actions_adddup2(&actions.value, *fds[target], target));
  if (vesh::Option<ffi::CStr> dir = cmd.get_cwd()) VORN_SPAWN_CALL(chdir_action(&actions.value, dir->as_ptr()));
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (vesh::Option<i32> pgroup = cmd.get_pgroup()) {
    VORN_SPAWN_CALL(::posix_spawnattr_setpgroup(&attrs.value, *pgroup));
    flags |= POSIX_SPAWN_SETPGROUP;
  }
  sigset_t set;
  ::sigemptyset(&set);
  VORN_SPAWN_CALL(::posix_spawnattr_setsigmask(&attrs.value, &set));
  ::sigaddset(&set, SIGPIPE);
  VORN_SPAWN_CALL(::posix_spawnattr_setsigdefault(&attrs.value, &set));
  VORN_SPAWN_CALL(::posix_spawnattr_setflags(&attrs.value, flags));
  pid_t pid;
  int rc;
  {
    os::EnvReadGuard guard;
    char* const* env = envp.is_some() ? envp->as_ptr() : ::environ;
    rc = ::posix_spawnp(&pid, cmd.get_program_cstr().as_ptr(), &actions.value, &attrs.value, cmd.get_argv(), env);
  }
  VORN_SPAWN_CALL(rc);
#undef VORN_SPAWN_CALL
  return vesh::Ok(vesh::Option<Process>(Process(pid)));
}

}  // namespace

bool can_posix_spawn(const Command& cmd, vesh::Option<std::pair<usize, usize>> glibc_version, bool has_addchdir) {
  if (cmd.get_uid().is_some() || cmd.get_gid().is_some() || cmd.get_groups().is_some()) return false;
  // posix_spawnp searches this process's PATH, not the child's.
  if (cmd.env().have_changed_path()) return false;
  if (cmd.has_closures()) return false;
  // Older C libraries report a failed exec as a child that exits with 127.
  if (glibc_version.is_none()) return false;
  auto [major, minor] = *glibc_version;
  if (major < 2 || (major == 2 && minor < 24)) return false;
  if (cmd.get_cwd().is_some() && !has_addchdir) return false;
  return true;
}

io::Result<std::pair<Process, StdioPipes>> spawn(Command& cmd, Stdio default_, bool needs_stdin) {
  vesh::Option<CStringArray> envp = cmd.capture_env();
  if (cmd.saw_nul()) return vesh::Err(nul_error());
  auto [ours, theirs] = VORN_TRY(cmd.setup_io(std::move(default_), needs_stdin));
  // `theirs` closes the child's descriptors in this process on the way out,
  // `ours` the parent's pipe ends when the spawn fails.
  vesh::Option<Process> p = VORN_TRY(try_posix_spawn(cmd, theirs, envp));
  if (p.is_none()) p = VORN_TRY(fork_exec(cmd, theirs, envp));
  return vesh::Ok(std::pair<Process, StdioPipes>(*p, std::move(ours)));
}

io::Error exec(Command& cmd, Stdio default_) {
  vesh::Option<CStringArray> envp = cmd.capture_env();
  if (cmd.saw_nul()) return nul_error();
  io::Result<std::pair<StdioPipes, ChildPipes>> io = cmd.setup_io(std::move(default_), true);
  if (io.is_err()) return std::move(io).error_unchecked();
  // Alone: the steps point `environ` at the child's environment, and back
  // after a failed exec.
  os::EnvWriteGuard guard;
  return do_exec(cmd, io.value_unchecked().second, envp);
}

}  // namespace nusk::sys::unix::process::process_inner
