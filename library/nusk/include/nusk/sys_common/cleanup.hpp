// The one-time shut-down sequence.
//
//   nusk::sys_common::cleanup();   // after main, or from nusk::process::exit
//   nusk::sys_common::cleanup();   // any later call, from any thread: returns at once
//
// It forgets the saved program arguments (nusk::env::args is empty
// afterwards), releases the main thread's alternate signal stack and drains
// the at-exit queue (at_exit.hpp). A caller that arrives while another thread
// runs it waits until it has finished. A panic in an at-exit closure leaves
// it, and later calls panic with "Once instance has previously been
// poisoned".
#pragma once

#include "vesh/config.hpp"

namespace nusk::sys_common {

VORN_EXPORT void cleanup();

}  // namespace nusk::sys_common
