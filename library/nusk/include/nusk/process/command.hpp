// `Command`: the description of a child process, and the ways to run it.
//
//   using nusk::process::Command;
//   using nusk::process::Stdio;
//   nusk::process::Output out = VORN_TRY(Command("git").args({"log", "-1"}).current_dir(repo).output());
//   nusk::process::ExitStatus s = VORN_TRY(Command("make").env("CC", "clang").status());
//   nusk::process::Child c = VORN_TRY(Command("cat").stdin(Stdio::piped()).spawn());
//   Command cmd("ls");                  // a command kept for many spawns
//   cmd.arg("-l").env_remove("LS_COLORS");
//   // Debug "\"ls\" \"-l\""
//
// Text (the program, arguments, names, values, the directory) may be
// anything a path is made from: str, a C string, OsStr, OsString, Path,
// std::string. A NUL byte in any of it is not refused at once: the spawn
// fails with InvalidInput "nul byte found in provided data" before a
// descriptor or a process is made. A program without "/" is looked up in
// PATH, the child's own when the command changes it.
//
// `spawn`, `status` and `output` may run the same command any number of
// times; each takes the environment at that moment and makes fresh pipes.
// `spawn` and `status` inherit the three streams by default; `output`
// pipes stdout and stderr and gives stdin /dev/null. Every descriptor the
// library holds is close-on-exec: a child sees only its three streams.
//
// Unix (these make the child start through fork and exec, except
// `arg0` and `process_group`): `uid`, `gid`, `groups`, `pre_exec`, which
// takes nusk::process::Unsafe() to say that its action runs between fork
// and exec, where only async-signal-safe calls are sound (no allocation,
// no locks); its error fails the spawn with its error number (22 when it
// has none). `exec` replaces this process with the command and returns
// only its error.
//
// Each setter returns the command: on a named command a reference to it,
// on a temporary the temporary itself, so `Command c = Command("ls").arg("-l");`
// keeps a complete command.
#pragma once

#include <concepts>
#include <initializer_list>
#include <iterator>
#include <type_traits>
#include <utility>

#include "nusk/env/detail/os_str_arg.hpp"
#include "nusk/ffi/os_str.hpp"
#include "nusk/io/error.hpp"
#include "nusk/path/path.hpp"
#include "nusk/process/child.hpp"
#include "nusk/process/exit_status.hpp"
#include "nusk/process/stdio.hpp"
#include "nusk/sys/unix/process/process_common/command.hpp"
#include "nusk/sys/unix/process/process_common/pre_exec_action.hpp"
#include "nusk/sys_common/process.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"

namespace nusk::process {

using sys::unix::process::process_common::CommandArgs;
using sys_common::process::CommandEnvs;

// Said at each use of Command::pre_exec: the action runs in the forked
// child, where only async-signal-safe work is sound.
struct Unsafe {
  explicit Unsafe() = default;
};

class Command {
 public:
  template <nusk::env::AsOsStr P>
  explicit Command(const P& program) : inner_(nusk::env::detail::os_str(program)) {}

  template <nusk::env::AsOsStr A>
  Command& arg(const A& a) & {
    inner_.arg(nusk::env::detail::os_str(a));
    return *this;
  }
  template <nusk::env::AsOsStr A>
  Command&& arg(const A& a) && {
    return std::move(arg(a));
  }
  // Every element of a range, or of a braced list.
  template <class R>
    requires requires(const R& r) {
      { *std::begin(r) } -> nusk::env::AsOsStr;
    }
  Command& args(const R& list) & {
    for (const auto& a : list) inner_.arg(nusk::env::detail::os_str(a));
    return *this;
  }
  template <class R>
    requires requires(const R& r) {
      { *std::begin(r) } -> nusk::env::AsOsStr;
    }
  Command&& args(const R& list) && {
    return std::move(args(list));
  }
  Command& args(std::initializer_list<ffi::OsStr> list) & {
    for (ffi::OsStr a : list) inner_.arg(a);
    return *this;
  }
  Command&& args(std::initializer_list<ffi::OsStr> list) && { return std::move(args(list)); }

  template <nusk::env::AsOsStr K, nusk::env::AsOsStr V>
  Command& env(const K& key, const V& value) & {
    inner_.env_mut().set(nusk::env::detail::os_str(key), nusk::env::detail::os_str(value));
    return *this;
  }
  template <nusk::env::AsOsStr K, nusk::env::AsOsStr V>
  Command&& env(const K& key, const V& value) && {
    return std::move(env(key, value));
  }
  // Every (key, value) pair of a range (a map, a vector of pairs).
  template <class R>
  Command& envs(const R& pairs) & {
    for (const auto& [key, value] : pairs) env(key, value);
    return *this;
  }
  template <class R>
  Command&& envs(const R& pairs) && {
    return std::move(envs(pairs));
  }
  template <nusk::env::AsOsStr K>
  Command& env_remove(const K& key) & {
    inner_.env_mut().remove(nusk::env::detail::os_str(key));
    return *this;
  }
  template <nusk::env::AsOsStr K>
  Command&& env_remove(const K& key) && {
    return std::move(env_remove(key));
  }
  // The child starts from an empty environment.
  Command& env_clear() & {
    inner_.env_mut().clear();
    return *this;
  }
  Command&& env_clear() && { return std::move(env_clear()); }
  template <path::AsPath P>
  Command& current_dir(const P& dir) & {
    inner_.cwd(path::as_path(dir).as_os_str());
    return *this;
  }
  template <path::AsPath P>
  Command&& current_dir(const P& dir) && {
    return std::move(current_dir(dir));
  }
  Command& stdin(Stdio s) & {
    inner_.stdin(std::move(s).into_inner());
    return *this;
  }
  Command&& stdin(Stdio s) && { return std::move(stdin(std::move(s))); }
  Command& stdout(Stdio s) & {
    inner_.stdout(std::move(s).into_inner());
    return *this;
  }
  Command&& stdout(Stdio s) && { return std::move(stdout(std::move(s))); }
  Command& stderr(Stdio s) & {
    inner_.stderr(std::move(s).into_inner());
    return *this;
  }
  Command&& stderr(Stdio s) && { return std::move(stderr(std::move(s))); }

  // Unix: the user, group and supplementary groups of the child.
  Command& uid(vesh::u32 id) & {
    inner_.uid(id);
    return *this;
  }
  Command&& uid(vesh::u32 id) && { return std::move(uid(id)); }
  Command& gid(vesh::u32 id) & {
    inner_.gid(id);
    return *this;
  }
  Command&& gid(vesh::u32 id) && { return std::move(gid(id)); }
  Command& groups(vesh::Slice<const vesh::u32> ids) & {
    inner_.groups(ids);
    return *this;
  }
  Command&& groups(vesh::Slice<const vesh::u32> ids) && { return std::move(groups(ids)); }
  // Unix: `action` (returning io::Result<void>) runs in the child after
  // the streams, ids and directory are set, in the order added.
  template <class F>
    requires std::same_as<std::invoke_result_t<std::decay_t<F>&>, io::Result<void>>
  Command& pre_exec(Unsafe, F&& action) & {
    inner_.pre_exec(sys::unix::process::process_common::PreExecAction::new_(std::forward<F>(action)));
    return *this;
  }
  template <class F>
    requires std::same_as<std::invoke_result_t<std::decay_t<F>&>, io::Result<void>>
  Command&& pre_exec(Unsafe u, F&& action) && {
    return std::move(pre_exec(u, std::forward<F>(action)));
  }
  // Unix: the name the program sees as its argument 0; the program run
  // stays the same.
  template <nusk::env::AsOsStr A>
  Command& arg0(const A& a) & {
    inner_.set_arg_0(nusk::env::detail::os_str(a));
    return *this;
  }
  template <nusk::env::AsOsStr A>
  Command&& arg0(const A& a) && {
    return std::move(arg0(a));
  }
  // Unix: puts the child into process group `pgroup`; 0 makes a new group
  // led by the child.
  Command& process_group(vesh::i32 pgroup) & {
    inner_.pgroup(pgroup);
    return *this;
  }
  Command&& process_group(vesh::i32 pgroup) && { return std::move(process_group(pgroup)); }

  VORN_EXPORT io::Result<Child> spawn();
  VORN_EXPORT io::Result<Output> output();
  VORN_EXPORT io::Result<ExitStatus> status();
  // Unix: replaces this process; returns only when that failed.
  VORN_EXPORT io::Error exec();

  ffi::OsStr get_program() const& { return inner_.get_program(); }
  ffi::OsStr get_program() && = delete;
  CommandArgs get_args() const& { return inner_.get_args(); }
  CommandArgs get_args() && = delete;
  CommandEnvs get_envs() const& { return inner_.env().iter(); }
  CommandEnvs get_envs() && = delete;
  vesh::Option<path::Path> get_current_dir() const& {
    return inner_.get_cwd().map([](ffi::CStr dir) { return path::Path(ffi::OsStr::from_bytes(dir.to_bytes())); });
  }
  vesh::Option<path::Path> get_current_dir() && = delete;

  sys::unix::process::process_common::Command& as_inner_mut() & { return inner_; }
  const sys::unix::process::process_common::Command& as_inner() const& { return inner_; }
  const sys::unix::process::process_common::Command& as_inner() && = delete;

  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return inner_.debug(f); }

 private:
  sys::unix::process::process_common::Command inner_;
};

}  // namespace nusk::process
