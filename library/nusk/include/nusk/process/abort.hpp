// `nusk::process::abort`: ends the process at once with SIGABRT.
//
//   if (state_is_corrupt) nusk::process::abort();
//
// No shut-down sequence, no at-exit closure, no destructor and no message:
// use it where running any more of the program could do harm.
#pragma once

#include "vesh/config.hpp"

namespace nusk::process {

[[noreturn]] VORN_EXPORT void abort();

}  // namespace nusk::process
