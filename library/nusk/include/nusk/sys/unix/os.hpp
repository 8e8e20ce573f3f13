// Ending the process through the C library.
//
//   nusk::sys::unix::os::exit(2);   // C atexit handlers and stdio flushing still run
//
// Callers run this library's own shut-down first (nusk::process::exit).
#pragma once

#include "vesh/config.hpp"
#include "vesh/primitives.hpp"

namespace nusk::sys::unix::os {

[[noreturn]] VORN_EXPORT void exit(vesh::i32 code);

}  // namespace nusk::sys::unix::os
