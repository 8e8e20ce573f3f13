// The calling thread's information record: its `Thread` handle and the range
// of its stack guard.
//
//   thread_info::set(guard::current(), thread);     // a new thread, before anything else
//   vesh::Option<nusk::thread::Thread> t = thread_info::current_thread();
//
// The record is a thread-local value. A thread that was never `set` (one
// this library did not start) gets an unnamed handle on first use. During
// thread exit, after the record is destroyed, both readers answer None; this
// is how the panic hook learns that it must print "<unnamed>".
#pragma once

#include "nusk/sys/unix/thread/guard.hpp"
#include "nusk/thread/thread.hpp"
#include "vesh/config.hpp"
#include "vesh/option.hpp"

namespace nusk::sys_common::thread_info {

using sys::unix::thread::guard::Range;

// A clone of the calling thread's handle; None once the record is destroyed.
VORN_EXPORT vesh::Option<::nusk::thread::Thread> current_thread();
// The calling thread's stack-guard range.
VORN_EXPORT vesh::Option<Range> stack_guard();
// Records the calling thread's guard and handle. The record must be empty:
// panics with "assertion failed: c.borrow().is_none()" otherwise.
VORN_EXPORT void set(vesh::Option<Range> stack_guard, ::nusk::thread::Thread thread);

}  // namespace nusk::sys_common::thread_info
