// The C library's environment behind `ENV_LOCK`, the one lock every access
// of the library takes.
//
//   using namespace nusk::sys::unix::os;
//   vesh::Option<nusk::ffi::OsString> home = VORN_TRY(getenv("HOME"));   // a copy
//   VORN_TRY(setenv("MODE", "fast"));
//   VORN_TRY(unsetenv("MODE"));
//   pilv::Vec<std::pair<nusk::ffi::OsString, nusk::ffi::OsString>> all = env();
//   {
//     EnvReadGuard guard = env_read_lock();   // e.g. while a child's environment is built
//     ... read environ ...
//   }
//
// `ENV_LOCK` is a process-wide reader-writer lock, constant-initialised and
// never destroyed: readers (getenv, env, the process-spawning code) share
// it, setenv and unsetenv take it alone, so a value is never freed while
// another thread copies it. Every value handed out is copied before the
// lock is released; nothing returned points into `environ`. A thread must
// not take the lock while it holds it. C code that calls the C library's
// environment functions directly is not covered: a setenv here can still
// free a string that such code read with getenv.
//
// Names and values are converted to C strings first: a NUL byte fails with
// InvalidInput "data provided contains a nul byte" before any call.
#pragma once

#include <utility>

#include "nusk/ffi/os_str.hpp"
#include "nusk/ffi/os_string.hpp"
#include "nusk/io/error.hpp"
#include "nusk/sys_common/rwlock.hpp"
#include "pilv/vec.hpp"
#include "vesh/config.hpp"
#include "vesh/option.hpp"

namespace nusk::sys::unix::os {

VORN_EXPORT extern sys_common::rwlock::RWLock ENV_LOCK;

// Holds ENV_LOCK shared, or alone, until it goes out of scope.
class [[nodiscard]] EnvReadGuard {
 public:
  EnvReadGuard() { ENV_LOCK.read(); }
  EnvReadGuard(const EnvReadGuard&) = delete;
  EnvReadGuard& operator=(const EnvReadGuard&) = delete;
  ~EnvReadGuard() { ENV_LOCK.read_unlock(); }
};
class [[nodiscard]] EnvWriteGuard {
 public:
  EnvWriteGuard() { ENV_LOCK.write(); }
  EnvWriteGuard(const EnvWriteGuard&) = delete;
  EnvWriteGuard& operator=(const EnvWriteGuard&) = delete;
  ~EnvWriteGuard() { ENV_LOCK.write_unlock(); }
};
inline EnvReadGuard env_read_lock() { return EnvReadGuard(); }
inline EnvWriteGuard env_write_lock() { return EnvWriteGuard(); }

// Every entry of the environment as (name, value), in its order. An entry
// is split at the first "=" after its first byte, so a name may start with
// "="; an empty entry, or one without such "=", is left out.
VORN_EXPORT pilv::Vec<std::pair<ffi::OsString, ffi::OsString>> env();
// The value of `name`, None when it is not set.
VORN_EXPORT io::Result<vesh::Option<ffi::OsString>> getenv(ffi::OsStr name);
// Sets `name` to `value`, replacing an old value; EINVAL for an empty name
// or one holding "=".
VORN_EXPORT io::Result<void> setenv(ffi::OsStr name, ffi::OsStr value);
VORN_EXPORT io::Result<void> unsetenv(ffi::OsStr name);

}  // namespace nusk::sys::unix::os
