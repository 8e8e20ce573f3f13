// The environment, read and changed under ENV_LOCK.

#include "nusk/sys/unix/os/env.hpp"

#include <stdlib.h>
#include <unistd.h>

#include <cstring>

#include "nusk/sys/unix/cvt.hpp"
#include "nusk/sys/unix/memchr.hpp"
#include "nusk/sys_common/small_c_string.hpp"

namespace nusk::sys::unix::os {

using sys_common::small_c_string::run_with_cstr;
using vesh::u8;
using vesh::usize;

// Guards the process-wide `environ`. Looking up and copying entries needs a read guard, changing
// them a write guard. process_inner.cpp also holds it for reading around fork and posix_spawnp,
// and for writing in exec, which swaps the `environ` pointer itself.
constinit sys_common::rwlock::RWLock ENV_LOCK;

pilv::Vec<std::pair<ffi::OsString, ffi::OsString>> env() {
  pilv::Vec<std::pair<ffi::OsString, ffi::OsString>> out;
  EnvReadGuard guard;
  char** entries = ::environ;
  if (entries == nullptr) return out;
  for (; *entries != nullptr; ++entries) {
    const u8* entry = reinterpret_cast<const u8*>(*entries);
    usize len = std::strlen(*entries);
    // An empty entry has no second byte, and len - 1 below would wrap around.
    if (len == 0) continue;
    // From the second byte on: "=A=1" is the name "=A" with the value "1".
    vesh::Option<usize> eq = memchr::memchr('=', vesh::Slice<const u8>(entry + 1, len - 1));
    if (eq.is_none()) continue;
    // The index found counts from the second byte, hence the 1. For "PATH=/bin" the search gives
    // 3, so the name has 4 bytes and the value is the 9 - 4 - 1 = 4 bytes from offset 5.
    usize name_len = *eq + 1;
    out.push(std::pair<ffi::OsString, ffi::OsString>(
        ffi::OsString(ffi::OsStr::from_bytes(vesh::Slice<const u8>(entry, name_len))),
        ffi::OsString(ffi::OsStr::from_bytes(vesh::Slice<const u8>(entry + name_len + 1, len - name_len - 1)))));
  }
  return out;
}

io::Result<vesh::Option<ffi::OsString>> getenv(ffi::OsStr name) {
  return run_with_cstr(name.as_bytes(), [](ffi::CStr c) -> io::Result<vesh::Option<ffi::OsString>> {
    EnvReadGuard guard;
    const char* value = ::getenv(c.as_ptr());
    if (value == nullptr) return vesh::Ok(vesh::Option<ffi::OsString>());
    // The pointer leads into the environment, where a later setenv may replace the text, so the
    // owned string is made while the guard is still held.
    return vesh::Ok(vesh::Option<ffi::OsString>(ffi::OsString(ffi::OsStr(value))));
  });
}

io::Result<void> setenv(ffi::OsStr name, ffi::OsStr value) {
  return run_with_cstr(name.as_bytes(), [&](ffi::CStr n) -> io::Result<void> {
    return run_with_cstr(value.as_bytes(), [&](ffi::CStr v) -> io::Result<void> {
      // Taken only once both strings are converted, which keeps the exclusive section down to the
      // C call. The final argument 1 makes setenv replace an existing value.
      EnvWriteGuard guard;
      VORN_TRY(cvt(::setenv(n.as_ptr(), v.as_ptr(), 1)));
      return vesh::Ok();
    });
  });
}

io::Result<void> unsetenv(ffi::OsStr name) {
  return run_with_cstr(name.as_bytes(), [](ffi::CStr n) -> io::Result<void> {
    EnvWriteGuard guard;
    VORN_TRY(cvt(::unsetenv(n.as_ptr())));
    return vesh::Ok();
  });
}

}  // namespace nusk::sys::unix::os
