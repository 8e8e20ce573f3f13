// The fallback list of thread-exit destructors, for C libraries that cannot
// register them: a pthread key whose per-thread value is the list.
//
//   nusk::sys_common::thread_local_dtor::register_dtor_fallback(&slot, &destroy_slot);
//
// At thread exit the destructors run in registration order. A destructor may
// register more; they run in a following pass, until a pass leaves the list
// empty.
#pragma once

#include "vesh/config.hpp"

namespace nusk::sys_common::thread_local_dtor {

using Dtor = void (*)(void* object);

VORN_EXPORT void register_dtor_fallback(void* object, Dtor dtor);

// The pthread key's destructor: runs the list `list` and every list
// registered meanwhile.
VORN_EXPORT void run_dtors(void* list);

}  // namespace nusk::sys_common::thread_local_dtor
