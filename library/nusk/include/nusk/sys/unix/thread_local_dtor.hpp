// Running a function when the calling thread exits: the destructors of
// thread-local values.
//
//   nusk::sys::unix::thread_local_dtor::register_dtor(&slot, &destroy_slot);
//   // destroy_slot(&slot) runs when this thread exits
//
// glibc (2.18 and later) runs such destructors itself through
// `__cxa_thread_atexit_impl`, in its own order, and keeps this shared object
// loaded until they have run. Where the symbol is missing, the destructors go
// on a list of the library's own that a pthread key's destructor runs.
#pragma once

#include "vesh/config.hpp"

namespace nusk::sys::unix::thread_local_dtor {

using Dtor = void (*)(void* object);

VORN_EXPORT void register_dtor(void* object, Dtor dtor);

}  // namespace nusk::sys::unix::thread_local_dtor
