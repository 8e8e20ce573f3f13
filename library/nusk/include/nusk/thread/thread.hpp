// Threads as the library sees them: `ThreadId`, the `Thread` handle, and the
// operations on the calling thread.
//
//   nusk::thread::Thread me = nusk::thread::current();
//   me.name();                   // Some("main") on the main thread; None if unnamed
//   me.id().as_u64();            // unique for the life of the process, never 0
//
//   // a waiter:                 // its waker, on another thread:
//   while (!ready) nusk::thread::park();         ready = true; waiter.unpark();
//
//   nusk::thread::sleep(Duration::from_millis(300));   // signals do not shorten it
//
// A `Thread` is a shared handle: copies (and `clone`) refer to the same
// thread, which stays known as long as any handle lives. A thread that this
// library did not start (the C++ main thread before start-up, a
// std::thread) gets an unnamed handle with a fresh id on its first
// `current()`. When that thread is the one `nusk::rt::start` then runs on,
// start-up keeps the handle (its id, and every copy made before) and names
// it "main". Threads are started with `nusk::thread::spawn` or a `Builder`
// (nusk/thread/builder.hpp).
#pragma once

#include <atomic>
#include <utility>

#include "nusk/panicking/panic_count.hpp"
#include "nusk/sys_common/thread_parker/futex.hpp"
#include "pilv/string.hpp"
#include "pilv/sync/arc.hpp"
#include "pilv/vec.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/error.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str.hpp"
#include "vesh/time/duration.hpp"

namespace vesh::fmt {
class Formatter;
}

namespace nusk::thread {

// A thread's number: non-zero, unique for the life of the process.
class ThreadId {
 public:
  // The next number: 1 first, then one more per call. Panics with "failed to
  // generate unique thread ID: bitspace exhausted" rather than reuse one.
  VORN_EXPORT static ThreadId new_();

  vesh::u64 as_u64() const { return id_; }

  friend bool operator==(ThreadId, ThreadId) = default;

  // "ThreadId(1)".
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

 private:
  explicit ThreadId(vesh::u64 id) : id_(id) {}
  vesh::u64 id_;
};

class Thread;

namespace detail {

struct Inner {
  Inner(vesh::u8* n, ThreadId i) : name(n), id(i) {}
  VORN_EXPORT ~Inner();
  Inner(const Inner&) = delete;
  Inner& operator=(const Inner&) = delete;

  // The name's bytes and a terminating NUL, without interior NUL, in a block
  // of exactly that size; null for an unnamed thread. Atomic because a
  // handle made unnamed may be named once later (see `name_unnamed`) while
  // copies of it are read on other threads.
  std::atomic<vesh::u8*> name;
  ThreadId id;
  sys_common::thread_parker::futex::Parker parker;
};

// Gives `thread`, if it has no name yet, the name `name`; every copy of the
// handle sees it. False, and nothing changes, when it already has one. Only
// start-up names a thread after its handle was made (the main thread, used
// before main). A name with a NUL byte panics as for `Thread`'s constructor.
VORN_EXPORT bool name_unnamed(const Thread& thread, pilv::String name);

}  // namespace detail

class Thread {
 public:
  // A handle for a new thread with a new id. A name with a NUL byte panics
  // with "thread name may not contain interior null bytes: NulError(..)".
  VORN_EXPORT explicit Thread(vesh::Option<pilv::String> name);

  Thread clone() const { return *this; }

  ThreadId id() const { return inner_->id; }
  // The name, without its terminating NUL.
  VORN_EXPORT vesh::Option<vesh::str> name() const;
  // The name as a NUL-terminated C string.
  VORN_EXPORT vesh::Option<const char*> cname() const;

  // Hands the thread its parking token (see `park`).
  void unpark() const { inner_->parker.unpark(); }

  // "Thread { id: ThreadId(1), name: Some(\"main\") }".
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

  // The parker; only the thread itself may park on it.
  sys_common::thread_parker::futex::Parker& parker() const { return inner_->parker; }

 private:
  friend bool detail::name_unnamed(const Thread& thread, pilv::String name);

  pilv::Arc<detail::Inner> inner_;
};

// The calling thread's handle. Panics with "use of nusk::thread::current()
// is not possible after the thread's local data has been destroyed" when
// called from a thread-local destructor after the handle went.
VORN_EXPORT Thread current();

// Blocks until the calling thread's token is available, then consumes it.
// May return spuriously, so wait in a loop on a condition.
VORN_EXPORT void park();
// As `park`, for at most `dur`.
VORN_EXPORT void park_timeout(vesh::time::Duration dur);
VORN_EXPORT void park_timeout_ms(vesh::u32 ms);

// Sleeps for at least `dur`; a signal handled meanwhile does not shorten it.
// A zero duration returns at once.
VORN_EXPORT void sleep(vesh::time::Duration dur);
VORN_EXPORT void sleep_ms(vesh::u32 ms);
// Offers the processor to other threads.
VORN_EXPORT void yield_now();

// True while the calling thread unwinds from a panic.
inline bool panicking() { return !panicking::panic_count::is_zero(); }

}  // namespace nusk::thread
