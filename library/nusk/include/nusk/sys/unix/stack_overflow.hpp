// Turning a stack overflow into a readable report instead of a bare crash.
//
// At start-up the main thread installs the SIGSEGV and SIGBUS handler and its
// own alternate signal stack (the overflowed stack has no room left for the
// handler); every other thread owns one through a `Handler` for as long as it
// runs:
//
//   stack_overflow::imp::init();                 // once, on the main thread
//   ...
//   void* start_routine(void* arg) {             // each spawned thread
//     stack_overflow::Handler handler;           // its alternate stack
//     ... run the thread's function ...
//   }                                            // released here
//   ...
//   stack_overflow::imp::cleanup();              // at shut-down
//
// A fault inside the faulting thread's guard range, as its thread-information
// record holds it (`sys_common::thread_info::set`, made by start-up for the
// main thread and by the spawning code for every other), prints
// "\nthread '<name>' has overflowed its stack\n" and ends the process with the
// fatal runtime error "stack overflow" (SIGABRT). Any other fault gets the
// default action, so it ends the process exactly as if nothing were
// installed. A program's own SIGSEGV or SIGBUS handler, or its own alternate
// stack, is left alone.
#pragma once

#include <atomic>

#include "vesh/config.hpp"
#include "vesh/option.hpp"
#include "nusk/sys/unix/thread/guard.hpp"

namespace nusk::sys::unix::stack_overflow {

// Owner of the calling thread's alternate signal stack. Make it and drop it
// on the same thread: the release disables the alternate stack of whichever
// thread runs it.
class VORN_EXPORT Handler {
 public:
  // Makes an alternate stack for the calling thread, or owns none when the
  // library installed no handler or the thread already has one.
  Handler();
  // Owns no stack.
  static Handler null() { return Handler(nullptr); }

  Handler(Handler&& other) noexcept : data_(other.data_) { other.data_ = nullptr; }
  Handler& operator=(Handler&& other) noexcept;
  Handler(const Handler&) = delete;
  Handler& operator=(const Handler&) = delete;
  ~Handler();

  // The usable stack's lowest address; null when none is owned.
  void* data() const { return data_; }

 private:
  explicit Handler(void* data) : data_(data) {}
  void* data_;
};

namespace imp {

// Set when the library installed its handler for at least one signal: only
// then does a thread need an alternate stack. Written during start-up only.
VORN_EXPORT extern std::atomic<bool> NEED_ALTSTACK;
// The main thread's alternate stack, or null. Written during start-up only.
VORN_EXPORT extern std::atomic<void*> MAIN_ALTSTACK;

// The size of each alternate stack, above its inaccessible guard page.
inline constexpr vesh::usize SIGSTKSZ_BYTES = 8192;

// Installs the handler for SIGSEGV, then SIGBUS, each only where the signal
// still has its default action, and gives the calling (main) thread an
// alternate stack. Call once, on the main thread, at start-up.
VORN_EXPORT void init();
// Disables and unmaps the main thread's alternate stack, if `init` made one.
// For the shut-down sequence; later calls do nothing.
VORN_EXPORT void cleanup();

// An alternate stack for the calling thread: the address of its usable
// bytes, or null when none is needed or the thread already has one. Panics
// with "failed to allocate an alternative stack" or "failed to set up
// alternative stack guard page".
VORN_EXPORT void* make_handler();
// Disables the calling thread's alternate stack and unmaps `handler` (a
// result of `make_handler`); does nothing for null.
VORN_EXPORT void drop_handler(void* handler);

}  // namespace imp
}  // namespace nusk::sys::unix::stack_overflow
