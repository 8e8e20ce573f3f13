// The environment changes of a command and the child environment they give.

#include "nusk/sys_common/process.hpp"

#include "nusk/sys/unix/os/env.hpp"
#include "vesh/fmt/builders.hpp"

namespace nusk::sys_common::process {

// Collects a command's environment changes and works out the child's environment from them. In
// vars_ a value means set and None means unset, while clear_ makes capture start from an empty map
// instead of the current environment. The Debug form of CommandEnvs walks a copy of the iterator,
// so printing uses up no entries.
vesh::fmt::Result CommandEnvs::debug(vesh::fmt::Formatter& f) const {
  struct Remaining {
    EnvChanges::Iter iter;
    vesh::fmt::Result debug(vesh::fmt::Formatter& f) const {
      CommandEnvs rest(iter);
      auto list = f.debug_list();
      while (auto item = rest.next()) list.entry(*item);
      return list.finish();
    }
  };
  return f.debug_struct("CommandEnvs").field("iter", Remaining{iter_}).finish();
}

void CommandEnv::set(ffi::OsStr key, ffi::OsStr value) {
  note_path(key);
  vars_.insert(ffi::OsString(key), vesh::Option<ffi::OsString>(ffi::OsString(value)));
}

void CommandEnv::remove(ffi::OsStr key) {
  note_path(key);
  // After a clear nothing is inherited, so dropping the entry is enough. Otherwise a None entry
  // must stay, so that capture removes the inherited variable.
  if (clear_)
    (void)vars_.remove(key);
  else
    vars_.insert(ffi::OsString(key), vesh::None);
}

EnvMap CommandEnv::capture() const {
  EnvMap result;
  if (!clear_) {
    // env() copies every entry while it holds the environment lock.
    for (auto& [name, value] : sys::unix::os::env()) result.insert(std::move(name), std::move(value));
  }
  // With A=1 and B=1 inherited, the changes A=2 and B=None leave only A=2.
  for (auto [key, value] : vars_) {
    if (value.is_some())
      result.insert(key.clone(), value->clone());
    else
      (void)result.remove(key.as_os_str());
  }
  return result;
}

vesh::Option<EnvMap> CommandEnv::capture_if_changed() const {
  // A clear without variables still counts as a change and gives an empty map, not None.
  if (!clear_ && vars_.is_empty()) return vesh::None;
  return capture();
}

vesh::fmt::Result CommandEnv::debug(vesh::fmt::Formatter& f) const {
  return f.debug_struct("CommandEnv")
      .field("clear", clear_)
      .field("saw_path", saw_path_)
      .field("vars", vars_)
      .finish();
}

}  // namespace nusk::sys_common::process
