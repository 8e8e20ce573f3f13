// The platform `Process`: a child's id and, once the child has been reaped,
// its status.
//
//   using nusk::sys::unix::process::process_inner::Process;
//   ExitStatus s = VORN_TRY(p.wait());            // waitpid, retried after EINTR
//   VORN_TRY(p.wait());                           // the same status, no second waitpid
//   p.kill();                                     // InvalidInput: the child was reaped
//
// The kept status is what makes a second wait return at once, and it is
// why a reaped child is never signalled: its id may already belong to
// another process.
#pragma once

#include "nusk/io/error.hpp"
#include "nusk/sys/unix/process/process_inner/exit_status.hpp"
#include "vesh/config.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"

namespace nusk::sys::unix::process::process_inner {

class Process {
 public:
  constexpr explicit Process(i32 pid) : pid_(pid) {}

  vesh::u32 id() const { return static_cast<vesh::u32>(pid_); }
  // SIGKILL, unless the child was reaped: then InvalidInput "invalid
  // argument: can't kill an exited process".
  VORN_EXPORT io::Result<void> kill();
  // Blocks until the child ends.
  VORN_EXPORT io::Result<ExitStatus> wait();
  // The status if the child has ended, None while it runs.
  VORN_EXPORT io::Result<vesh::Option<ExitStatus>> try_wait();

 private:
  i32 pid_;
  vesh::Option<ExitStatus> status_;
};

}  // namespace nusk::sys::unix::process::process_inner
