// The platform command: everything a child process needs, kept in the form
// the C library takes, so that the child side of a spawn reads only data
// prepared before the fork.
//
//   using namespace nusk::sys::unix::process::process_common;
//   Command cmd("ls");           // args ["ls"], argv {"ls", NULL}
//   cmd.arg("-l");               // argv {"ls", "-l", NULL}
//   cmd.env_mut().set("LC_ALL", "C");
//   cmd.cwd("/tmp");
//   cmd.stdout(Stdio::MakePipe());
//   auto [ours, theirs] = VORN_TRY(cmd.setup_io(Stdio::Inherit(), true));
//   // Debug: "ls" "-l"
//
// Text given to the command (the program, arguments, argument 0, the
// directory) is copied into C strings at once. Text holding a NUL byte is
// not refused there: it is stored as "<string-with-nul>" and `saw_nul` is
// set, and spawning then fails with InvalidInput "nul byte found in
// provided data" before anything is made. Environment entries are checked
// the same way when the child's environment is captured, at each spawn.
//
// `argv` always ends in a null pointer, and its first entry is argument 0:
// a copy of the program until `set_arg_0` replaces it (the program run
// stays the same). The strings own their heap blocks, so the pointers stay
// valid when the command grows or moves.
#pragma once

#include <utility>

#include "nusk/ffi/c_string.hpp"
#include "nusk/ffi/os_str.hpp"
#include "nusk/io/error.hpp"
#include "nusk/sys/unix/process/process_common/c_string_array.hpp"
#include "nusk/sys/unix/process/process_common/pre_exec_action.hpp"
#include "nusk/sys/unix/process/process_common/stdio.hpp"
#include "nusk/sys_common/process.hpp"
#include "pilv/vec.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"
#include "vesh/str_/detail/range_for.hpp"

namespace nusk::sys::unix::process::process_common {

using sys_common::process::CommandEnv;
using vesh::u32;
using vesh::usize;

// The arguments after argument 0, as platform strings without their NUL.
class CommandArgs : public vesh::str_::detail::RangeFor<CommandArgs, ffi::OsStr> {
 public:
  explicit CommandArgs(vesh::Slice<const ffi::CString> args) : args_(args) {}

  vesh::Option<ffi::OsStr> next() {
    if (args_.is_empty()) return vesh::None;
    ffi::OsStr s = ffi::OsStr::from_bytes(args_[0].as_bytes());
    args_ = args_.range_from(1);
    return s;
  }
  vesh::Option<ffi::OsStr> next_back() {
    if (args_.is_empty()) return vesh::None;
    ffi::OsStr s = ffi::OsStr::from_bytes(args_[args_.len() - 1].as_bytes());
    args_ = args_.range_to(args_.len() - 1);
    return s;
  }
  usize len() const { return args_.len(); }
  bool is_empty() const { return args_.is_empty(); }

  // A list of the arguments not yet walked: ["-l", "a b"].
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

 private:
  vesh::Slice<const ffi::CString> args_;
};

class Command {
 public:
  VORN_EXPORT explicit Command(ffi::OsStr program);
  Command(Command&&) noexcept = default;
  Command& operator=(Command&&) = default;
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;

  VORN_EXPORT void arg(ffi::OsStr arg);
  // Replaces argument 0, which the program sees as its name.
  VORN_EXPORT void set_arg_0(ffi::OsStr arg);
  VORN_EXPORT void cwd(ffi::OsStr dir);
  void uid(u32 id) { uid_ = id; }
  void gid(u32 id) { gid_ = id; }
  // The supplementary groups of the child (setgroups).
  void groups(vesh::Slice<const u32> groups) { groups_ = pilv::Vec<u32>::from(groups); }
  // The process group to put the child into (setpgid); 0 makes a new group
  // led by the child.
  void pgroup(vesh::i32 pgroup) { pgroup_ = pgroup; }
  void pre_exec(PreExecAction action) { closures_.push(std::move(action)); }
  // A new choice replaces the old one, closing an Fd it held.
  void stdin(Stdio s) { stdin_ = std::move(s); }
  void stdout(Stdio s) { stdout_ = std::move(s); }
  void stderr(Stdio s) { stderr_ = std::move(s); }

  CommandEnv& env_mut() & { return env_; }
  const CommandEnv& env() const& { return env_; }

  bool saw_nul() const { return saw_nul_; }
  // The program as given (or "<string-with-nul>").
  ffi::CStr get_program_cstr() const& { return program_.as_c_str(); }
  ffi::OsStr get_program() const& { return ffi::OsStr::from_bytes(program_.as_bytes()); }
  CommandArgs get_args() const& { return CommandArgs(args_.as_slice().range_from(1)); }
  // argv: argument 0, the others, then a null pointer.
  char* const* get_argv() const& { return const_cast<char* const*>(argv_.as_ptr()); }
  vesh::Option<ffi::CStr> get_cwd() const& {
    if (cwd_.is_none()) return vesh::None;
    return cwd_->as_c_str();
  }
  vesh::Option<u32> get_uid() const { return uid_; }
  vesh::Option<u32> get_gid() const { return gid_; }
  vesh::Option<vesh::Slice<const u32>> get_groups() const& {
    if (groups_.is_none()) return vesh::None;
    return groups_->as_slice();
  }
  vesh::Option<vesh::i32> get_pgroup() const { return pgroup_; }
  vesh::Slice<PreExecAction> get_closures() & { return closures_.as_mut_slice(); }
  bool has_closures() const { return !closures_.is_empty(); }
  const vesh::Option<Stdio>& get_stdin() const& { return stdin_; }
  const vesh::Option<Stdio>& get_stdout() const& { return stdout_; }
  const vesh::Option<Stdio>& get_stderr() const& { return stderr_; }

  // The child's environment block, or None when it inherits this
  // process's. An entry holding a NUL byte is left out and sets `saw_nul`.
  VORN_EXPORT vesh::Option<CStringArray> capture_env();

  // Translates the three stream choices, in the order stdin, stdout,
  // stderr. A stream without a choice gets `default_`, except stdin when
  // `needs_stdin` is false, which gets Null. If one translation fails, what
  // the earlier ones made is closed and the error returned.
  VORN_EXPORT io::Result<std::pair<StdioPipes, ChildPipes>> setup_io(Stdio default_, bool needs_stdin) const;

  // The program in brackets when argument 0 differs from it, then the
  // arguments, quoted and escaped, separated by spaces: ["ls"] "x" "-l".
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

 private:
  ffi::CString program_;
  // Element 0 is argument 0.
  pilv::Vec<ffi::CString> args_;
  // Pointers into `args_`, then null.
  pilv::Vec<const char*> argv_;
  CommandEnv env_;
  vesh::Option<ffi::CString> cwd_;
  vesh::Option<u32> uid_;
  vesh::Option<u32> gid_;
  bool saw_nul_ = false;
  pilv::Vec<PreExecAction> closures_;
  vesh::Option<pilv::Vec<u32>> groups_;
  vesh::Option<vesh::i32> pgroup_;
  vesh::Option<Stdio> stdin_;
  vesh::Option<Stdio> stdout_;
  vesh::Option<Stdio> stderr_;
};

}  // namespace nusk::sys::unix::process::process_common
