// Starting a child from a platform command, or replacing this process
// with the command's program.
//
//   using namespace nusk::sys::unix::process;
//   auto [child, pipes] = VORN_TRY(process_inner::spawn(cmd, process_common::Stdio::Inherit(), true));
//   process_inner::ExitStatus s = VORN_TRY(child.wait());
//   nusk::io::Error e = process_inner::exec(cmd, process_common::Stdio::Inherit());   // only on failure
//
// A spawn first captures the child's environment and refuses a command
// that holds a NUL byte (InvalidInput "nul byte found in provided data"),
// before any descriptor is made or any process started. It then makes the
// three streams and starts the child one of two ways:
//
// - posix_spawnp, when nothing needs code of ours in the child: no uid,
//   gid, groups or pre-exec action, PATH neither changed nor cleared (the C
//   library searches this process's PATH, not the child's), a C library of
//   version 2.24 or later (older ones do not report a failed exec), and,
//   for a working directory, posix_spawn_file_actions_addchdir_np, looked
//   up once per process. The child's signal mask is emptied and SIGPIPE,
//   which this library ignores, set back to its default.
// - fork and then the set-up steps and execvp in the child. A step that
//   fails sends its error number and the footer "NOEX" (8 bytes) over a
//   close-on-exec pipe; the parent reads nothing when the exec succeeds,
//   since the exec closes the pipe. A child that cannot send its error
//   ends with the fatal runtime error "assertion failed:
//   output.write(&bytes).is_ok()".
//
// Both take the environment lock around the call that starts the child, so
// no thread changes `environ` while it is read or copied. The descriptors
// made for the child are closed in the parent before spawn returns.
//
// After the fork the child runs only the prepared steps: dup2 onto 0, 1, 2,
// setgroups, setgid, setuid, chdir, setpgid, the signal reset, the pre-exec
// actions, exec. It allocates nothing of its own. A pre-exec action that
// panics ends the child through std::terminate (SIGABRT) after the panic's
// report, instead of unwinding into a copy of the parent's program.
#pragma once

#include <utility>

#include "nusk/io/error.hpp"
#include "nusk/sys/unix/process/process_common/command.hpp"
#include "nusk/sys/unix/process/process_common/stdio.hpp"
#include "nusk/sys/unix/process/process_inner/process.hpp"
#include "vesh/config.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"

namespace nusk::sys::unix::process::process_inner {

using process_common::Command;
using process_common::Stdio;
using process_common::StdioPipes;

// Starts the child. Streams without a choice get `default_` (stdin gets
// Null when `needs_stdin` is false); the parent's pipe ends come back with
// the process.
VORN_EXPORT io::Result<std::pair<Process, StdioPipes>> spawn(Command& cmd, Stdio default_, bool needs_stdin);

// Runs the child's set-up steps in this process and replaces it with the
// program; returns only the error of a step that failed. The environment
// lock is held exclusively throughout, since the steps point `environ` at
// the child's environment (and back after a failed exec).
VORN_EXPORT io::Error exec(Command& cmd, Stdio default_);

// Whether `cmd` may start through posix_spawnp, given the C library's
// version and whether it has posix_spawn_file_actions_addchdir_np: the
// rule spawn follows, with the facts of the running C library passed in.
VORN_EXPORT bool can_posix_spawn(const Command& cmd, vesh::Option<std::pair<vesh::usize, vesh::usize>> glibc_version,
                                 bool has_addchdir);

}  // namespace nusk::sys::unix::process::process_inner
