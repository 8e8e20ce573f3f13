// Platform preparation, the first step of program start-up.
//
//   nusk::sys::unix::init();
//   // descriptors 0, 1 and 2 are open (on /dev/null where they were closed),
//   // and a write to a closed pipe fails with EPIPE instead of killing us
//
// A program started with a standard descriptor closed would otherwise hand
// that number to the next file it opens, and then printing would write into
// the file.
#pragma once

#include "vesh/config.hpp"

namespace nusk::sys::unix {

// Reopens each closed standard descriptor on "/dev/null" (read and write),
// in order 0, 1, 2, and ignores SIGPIPE. Aborts without a message when the
// descriptors cannot be checked or reopened: standard error may be one of
// them. Panics with "assertion failed: signal(libc::SIGPIPE, libc::SIG_IGN)
// != libc::SIG_ERR" if SIGPIPE cannot be ignored.
VORN_EXPORT void init();

}  // namespace nusk::sys::unix
