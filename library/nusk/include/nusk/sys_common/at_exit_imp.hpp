// The at-exit queue behind `nusk::sys_common::at_exit`.
//
//   at_exit_imp::push(pilv::FnOnceBox::new_(f));   // false once the registry is closed
//   at_exit_imp::cleanup();                        // at shut-down: drains it for good
//
// The queue is a process-wide word under a plain mutex: null (nothing
// registered), the address of a vector of closures, or `DONE` (shut down,
// closed for good). The mutex is never held while a closure runs, so a
// closure may register more.
#pragma once

#include "pilv/boxed/fn_once.hpp"
#include "vesh/config.hpp"

namespace nusk::sys_common::at_exit_imp {

// Appends `f`; false when the registry is closed, and then `f` is dropped
// without running.
VORN_EXPORT bool push(pilv::FnOnceBox f);

// Runs the queued closures in ten passes: each pass takes the queue as it
// is and runs it, so closures registered meanwhile run in the next pass;
// the tenth closes the registry first, so what is registered then never
// runs. Panics with "assertion failed: queue != DONE" when the registry was
// already closed (a second drain).
VORN_EXPORT void cleanup();

}  // namespace nusk::sys_common::at_exit_imp
