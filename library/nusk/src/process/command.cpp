// Running a command: the public face of the platform spawn.

#include "nusk/process/command.hpp"

#include "nusk/sys/unix/process/process_inner/spawn.hpp"

namespace nusk::process {

namespace inner = sys::unix::process::process_inner;
using PlatformStdio = sys::unix::process::process_common::Stdio;

io::Result<Child> Command::spawn() {
  auto [handle, pipes] = VORN_TRY(inner::spawn(inner_, PlatformStdio::Inherit(), true));
  return vesh::Ok(Child(handle, std::move(pipes)));
}

io::Result<Output> Command::output() {
  // Without a choice of its own, the child reads an empty stdin.
  auto [handle, pipes] = VORN_TRY(inner::spawn(inner_, PlatformStdio::MakePipe(), false));
  return Child(handle, std::move(pipes)).wait_with_output();
}

io::Result<ExitStatus> Command::status() {
  auto [handle, pipes] = VORN_TRY(inner::spawn(inner_, PlatformStdio::Inherit(), true));
  Child child(handle, std::move(pipes));
  return child.wait();
}

io::Error Command::exec() { return inner::exec(inner_, PlatformStdio::Inherit()); }

}  // namespace nusk::process
