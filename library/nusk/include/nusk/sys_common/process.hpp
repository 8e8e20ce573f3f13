// `CommandEnv`: the environment changes of a command before it is spawned,
// and `CommandEnvs`, the walk over them that `Command::get_envs` gives.
//
//   using nusk::sys_common::process::CommandEnv;
//   CommandEnv env;
//   env.set("MODE", "fast");        // the child gets MODE=fast
//   env.remove("HOME");             // the child lacks HOME
//   env.have_changed_path();        // false: "PATH" untouched and not cleared
//   auto vars = env.capture();      // this process's environment with the changes applied
//   // Debug: CommandEnv { clear: false, saw_path: false, vars: {"HOME": None, "MODE": Some("fast")} }
//
// Keys and values are platform strings, compared byte by byte: "Path" and
// "PATH" are two keys. `clear` starts the child from an empty environment.
// The spawning code asks `have_changed_path` because the C library's
// posix_spawnp searches the parent's PATH, not the child's.
#pragma once

#include <utility>

#include "nusk/ffi/os_str.hpp"
#include "nusk/ffi/os_string.hpp"
#include "pilv/collections/btree/map.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str_/detail/range_for.hpp"

namespace nusk::sys_common::process {

// A change for one key: a value sets it, None removes it.
using EnvChanges = pilv::collections::BTreeMap<ffi::OsString, vesh::Option<ffi::OsString>>;
// A whole environment, in key order.
using EnvMap = pilv::collections::BTreeMap<ffi::OsString, ffi::OsString>;

// The explicit changes in key order, each a key and its value or None for a
// removal.
class CommandEnvs
    : public vesh::str_::detail::RangeFor<CommandEnvs, std::pair<ffi::OsStr, vesh::Option<ffi::OsStr>>> {
 public:
  using Item = std::pair<ffi::OsStr, vesh::Option<ffi::OsStr>>;

  explicit CommandEnvs(EnvChanges::Iter iter) : iter_(iter) {}

  vesh::Option<Item> next() {
    auto entry = iter_.next();
    if (entry.is_none()) return vesh::None;
    return Item(entry->first.as_os_str(), entry->second.as_ref().map([](const ffi::OsString& v) {
      return v.as_os_str();
    }));
  }
  vesh::usize len() const { return iter_.len(); }
  bool is_empty() const { return iter_.is_empty(); }

  // "CommandEnvs { iter: [("A", Some("1")), ("B", None)] }", the changes not
  // yet walked.
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

 private:
  EnvChanges::Iter iter_;
};

class CommandEnv {
 public:
  CommandEnv() = default;

  // The child gets `key` set to `value`.
  VORN_EXPORT void set(ffi::OsStr key, ffi::OsStr value);
  // The child lacks `key`. After `clear` the key is simply forgotten, since
  // nothing would give it to the child anyway.
  VORN_EXPORT void remove(ffi::OsStr key);
  // The child starts from an empty environment; earlier changes are dropped.
  void clear() {
    clear_ = true;
    vars_.clear();
  }
  // Whether the child's PATH may differ from this process's.
  bool have_changed_path() const { return saw_path_ || clear_; }
  bool is_cleared() const { return clear_; }

  // The child's whole environment: this process's variables (unless
  // cleared), read under the environment lock, with the changes applied.
  VORN_EXPORT EnvMap capture() const;
  // None when nothing changes: the child then inherits the environment this
  // process has at the moment of the spawn.
  VORN_EXPORT vesh::Option<EnvMap> capture_if_changed() const;

  CommandEnvs iter() const& { return CommandEnvs(vars_.iter()); }
  CommandEnvs iter() const&& = delete;

  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

 private:
  void note_path(ffi::OsStr key) {
    if (!saw_path_ && key == ffi::OsStr("PATH")) saw_path_ = true;
  }

  bool clear_ = false;
  bool saw_path_ = false;
  EnvChanges vars_;
};

}  // namespace nusk::sys_common::process
