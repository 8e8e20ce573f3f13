// `nusk::process::exit`: ends the process with a status, after the
// library's shut-down.
//
//   if (usage_error) nusk::process::exit(2);
//
// Runs the shut-down sequence once (the at-exit closures: standard output
// is flushed), then the C library's `exit` (its atexit handlers and stdio).
// Callable from any thread; a second thread calling it while shut-down runs
// waits for it and then exits. Destructors of values on the stacks of
// running threads, this one included, do not run.
#pragma once

#include "vesh/config.hpp"
#include "vesh/primitives.hpp"

namespace nusk::process {

[[noreturn]] VORN_EXPORT void exit(vesh::i32 code);

}  // namespace nusk::process
