// The calling thread's `errno`, the system's message for an error number,
// a few facts about the process, and ending it through the C library.
//
//   int code = nusk::sys::unix::os::errno_();         // right after a failed call
//   pilv::String text = nusk::sys::unix::os::error_string(ENOENT);
//   // "No such file or directory" (in the C library's current language)
//   nusk::sys::unix::os::page_size();                 // 4096
//   nusk::sys::unix::os::glibc_version();             // Some((2, 36))
//   nusk::sys::unix::os::exit(2);   // C atexit handlers and stdio flushing still run
//
// The environment (ENV_LOCK, getenv, setenv, ...) is in nusk/sys/unix/os/env.hpp,
// the directories (getcwd, home_dir, ...) in nusk/sys/unix/os/dirs.hpp.
//
// `errno_` carries a trailing underscore because <errno.h> makes `errno` a
// macro, which would rewrite every use of the plain name.
#pragma once

#include <errno.h>

#include <utility>

#include "pilv/string.hpp"
#include "vesh/config.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"

namespace nusk::sys::unix::os {

// The calling thread's last error number. Read it before any other call
// that may set it.
inline vesh::i32 errno_() { return *__errno_location(); }
inline void set_errno(vesh::i32 value) { *__errno_location() = value; }

// The C library's message for `errno_value`, copied into a new string of
// exactly its length; unknown numbers give the library's "Unknown error N".
// Panics with "strerror_r failure" if the C library reports a failure, and
// as unwrapping a failed UTF-8 check if the message is not UTF-8.
VORN_EXPORT pilv::String error_string(vesh::i32 errno_value);

// sysconf(_SC_PAGESIZE).
VORN_EXPORT vesh::usize page_size();
VORN_EXPORT vesh::u32 getpid();
VORN_EXPORT vesh::u32 getppid();

// The C library's (major, minor) version, from gnu_get_libc_version when
// the running C library has it; None when it lacks the function or its
// text does not start with two numbers. The function is looked up once
// per process.
VORN_EXPORT vesh::Option<std::pair<vesh::usize, vesh::usize>> glibc_version();

// Calls the C library's exit; callers run this library's own shut-down first
// (nusk::process::exit).
[[noreturn]] VORN_EXPORT void exit(vesh::i32 code);

}  // namespace nusk::sys::unix::os
