// `Child`: a running (or finished) child process, and `Output`, what a
// finished child left: its status and everything it wrote.
//
//   nusk::process::Child child = VORN_TRY(Command("sleep").arg("10").spawn());
//   child.id();                                    // the process id
//   VORN_TRY(child.try_wait());                    // None while it runs
//   VORN_TRY(child.kill());                        // SIGKILL
//   ExitStatus s = VORN_TRY(child.wait());         // "signal: 9"
//   child.kill();                                  // InvalidInput: "invalid argument: can't kill an exited process"
//
//   Output out = VORN_TRY(std::move(child).wait_with_output());
//   // out.status, out.stdout, out.stderr (byte vectors)
//
// `stdin`, `stdout` and `stderr` hold the parent's pipe ends when the
// command chose Stdio::piped() for them; take or reset them at will.
// `wait` closes stdin first, so a child reading it sees the end, then
// reaps the child; the status is kept, so a second wait or try_wait
// returns it at once and the id, which may already belong to another
// process, is never signalled again. Dropping a Child neither waits for
// nor kills the process.
//
// `wait_with_output` reads stdout and stderr to their ends at the same
// time (poll), so a child that fills one pipe while the other is read
// never stalls; a failed read panics with the unwrap message. Debug of an
// Output shows each stream as text when it is UTF-8, as bytes otherwise.
#pragma once

#include <utility>

#include "nusk/io/error.hpp"
#include "nusk/process/child_stdio.hpp"
#include "nusk/process/exit_status.hpp"
#include "nusk/sys/unix/process/process_common/stdio.hpp"
#include "nusk/sys/unix/process/process_inner/process.hpp"
#include "pilv/vec.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"

namespace nusk::process {

struct Output {
  ExitStatus status;
  pilv::Vec<vesh::u8> stdout;
  pilv::Vec<vesh::u8> stderr;

  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;
};

class Child {
 public:
  Child(sys::unix::process::process_inner::Process handle, sys::unix::process::process_common::StdioPipes pipes);

  vesh::Option<ChildStdin> stdin;
  vesh::Option<ChildStdout> stdout;
  vesh::Option<ChildStderr> stderr;

  vesh::u32 id() const { return handle_.id(); }
  io::Result<void> kill() { return handle_.kill(); }
  io::Result<ExitStatus> wait() {
    stdin = vesh::None;
    return handle_.wait().map([](sys::unix::process::process_inner::ExitStatus s) { return ExitStatus(s); });
  }
  io::Result<vesh::Option<ExitStatus>> try_wait() {
    return handle_.try_wait().map([](vesh::Option<sys::unix::process::process_inner::ExitStatus> s) {
      return s.map([](sys::unix::process::process_inner::ExitStatus x) { return ExitStatus(x); });
    });
  }
  // Consumes the child: closes stdin, collects stdout and stderr, waits.
  VORN_EXPORT io::Result<Output> wait_with_output() &&;

  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const {
    return f.debug_struct("Child").field("stdin", stdin).field("stdout", stdout).field("stderr", stderr).finish();
  }

 private:
  sys::unix::process::process_inner::Process handle_;
};

inline Child::Child(sys::unix::process::process_inner::Process handle,
                    sys::unix::process::process_common::StdioPipes pipes)
    : handle_(handle) {
  if (pipes.stdin.is_some()) stdin = ChildStdin(std::move(*pipes.stdin));
  if (pipes.stdout.is_some()) stdout = ChildStdout(std::move(*pipes.stdout));
  if (pipes.stderr.is_some()) stderr = ChildStderr(std::move(*pipes.stderr));
}

}  // namespace nusk::process
