// The platform's immediate abort: the C library's `abort`, so the process
// dies by SIGABRT (and leaves a core where the system keeps one).
//
// Every path of the library that ends the process without shut-down comes
// through here: `nusk::process::abort`, the fatal runtime error, allocation
// failure.
#pragma once

#include "vesh/config.hpp"

namespace nusk::sys::unix {

[[noreturn]] VORN_HIDDEN void abort_internal();

}  // namespace nusk::sys::unix
