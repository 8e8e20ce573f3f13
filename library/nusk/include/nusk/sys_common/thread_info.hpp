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
//
// A signal handler uses the `peek_` readers instead: they never make a
// record, so they neither allocate nor lock.
#pragma once

#include "nusk/sys/unix/thread/guard.hpp"
#include "nusk/thread/thread.hpp"
#include "pilv/string.hpp"
#include "vesh/config.hpp"
#include "vesh/option.hpp"
#include "vesh/str.hpp"

namespace nusk::sys_common::thread_info {

using sys::unix::thread::guard::Range;

// A clone of the calling thread's handle; None once the record is destroyed.
VORN_EXPORT vesh::Option<::nusk::thread::Thread> current_thread();
// The calling thread's stack-guard range.
VORN_EXPORT vesh::Option<Range> stack_guard();
// Records the calling thread's guard and handle. The record must be empty:
// panics with "assertion failed: c.borrow().is_none()" otherwise.
VORN_EXPORT void set(vesh::Option<Range> stack_guard, ::nusk::thread::Thread thread);
// For the start-up routine: records the calling thread's guard and names it
// `name`. A thread without a record gets a new handle. A thread that was
// used before (code run before main asked for `current()`, or a panic was
// reported) already holds an unnamed handle: that one is kept, with its id
// and every copy made of it, and given the name. A record whose handle is
// already named panics with "assertion failed: c.borrow().is_none()", as
// `set` does.
VORN_EXPORT void set_main_thread(vesh::Option<Range> stack_guard, pilv::String name);

// For a signal handler on the calling thread (async-signal-safe): the
// recorded guard range and thread name, None where no record exists (never
// set, not yet made, being changed, or destroyed) or the thread is unnamed.
// The name is borrowed from the record, which only its own thread changes.
VORN_EXPORT vesh::Option<Range> peek_stack_guard();
VORN_EXPORT vesh::Option<vesh::str> peek_thread_name();

}  // namespace nusk::sys_common::thread_info
