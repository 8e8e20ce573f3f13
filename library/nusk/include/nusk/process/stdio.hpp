// `Stdio`: what a child's standard input, output or error is connected to.
//
//   using nusk::process::Command;
//   using nusk::process::Stdio;
//   Command("sort").stdin(Stdio::piped()).stdout(Stdio::inherit()).stderr(Stdio::null());
//   Command("wc").stdin(VORN_TRY(nusk::fs::File::open("data.txt")));   // a file
//   Command("wc").stdin(std::move(*first_child.stdout));                // another child's output
//
// | choice      | the child's stream                                     |
// |-------------|--------------------------------------------------------|
// | `inherit()` | this process's own descriptor                           |
// | `null()`    | /dev/null                                               |
// | `piped()`   | a new pipe; the other end is in the Child              |
// | a File, a   | that descriptor; the command owns it and may use it for |
// | child pipe  | every spawn                                             |
//
// A stream left unset gets the spawning operation's choice: `spawn` and
// `status` inherit all three; `output` pipes stdout and stderr and gives
// stdin /dev/null. Debug "Stdio { .. }".
#pragma once

#include <utility>

#include "nusk/fs/file.hpp"
#include "nusk/process/child_stdio.hpp"
#include "nusk/sys/unix/process/process_common/stdio.hpp"
#include "vesh/fmt/formatter.hpp"

namespace nusk::process {

class Stdio {
 public:
  static Stdio inherit() { return Stdio(sys::unix::process::process_common::Stdio::Inherit()); }
  static Stdio piped() { return Stdio(sys::unix::process::process_common::Stdio::MakePipe()); }
  static Stdio null() { return Stdio(sys::unix::process::process_common::Stdio::Null()); }

  Stdio(fs::File file) : Stdio(sys::unix::process::process_common::Stdio::Fd(std::move(file).into_inner().into_fd())) {}
  Stdio(ChildStdin pipe) : Stdio(sys::unix::process::process_common::Stdio::Fd(std::move(pipe).into_inner().into_fd())) {}
  Stdio(ChildStdout pipe) : Stdio(sys::unix::process::process_common::Stdio::Fd(std::move(pipe).into_inner().into_fd())) {}
  Stdio(ChildStderr pipe) : Stdio(sys::unix::process::process_common::Stdio::Fd(std::move(pipe).into_inner().into_fd())) {}

  sys::unix::process::process_common::Stdio into_inner() && { return std::move(inner_); }

  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return f.write_str("Stdio { .. }"); }

 private:
  explicit Stdio(sys::unix::process::process_common::Stdio inner) : inner_(std::move(inner)) {}

  sys::unix::process::process_common::Stdio inner_;
};

}  // namespace nusk::process
