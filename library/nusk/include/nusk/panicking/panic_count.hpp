// The panic counts: how many panics are in progress (raised and not yet
// caught) in the whole process and in the calling thread.
//
//   nusk::panicking::panic_count::increase();   // a panic starts: both counts up
//   nusk::panicking::panic_count::is_zero();    // false on this thread
//   nusk::panicking::panic_count::decrease();   // caught: both counts down
//
// The process-wide count lets `is_zero` answer with one atomic load while no
// thread panics, which is nearly always; only then is this thread's own
// count read. The thread's count is a thread-local value without destructor,
// so it stays readable while the thread exits. More than one panic is in
// progress on a thread only while a destructor panics during unwinding.
#pragma once

#include <atomic>

#include "nusk/thread/local.hpp"
#include "vesh/config.hpp"
#include "vesh/primitives.hpp"

namespace nusk::panicking::panic_count {

// The number of panics in progress in all threads.
VORN_EXPORT extern std::atomic<vesh::usize> GLOBAL_PANIC_COUNT;
// The number of panics in progress in this thread.
VORN_EXPORT extern const thread::LocalKey<vesh::usize> LOCAL_PANIC_COUNT;

// Both counts up by one; answers this thread's new count.
VORN_EXPORT vesh::usize increase();
// Both counts down by one; answers this thread's new count.
VORN_EXPORT vesh::usize decrease();
// This thread's count.
VORN_EXPORT vesh::usize get();

VORN_EXPORT VORN_COLD bool is_zero_slow_path();

// True when this thread is not panicking.
inline bool is_zero() {
  if (VORN_LIKELY(GLOBAL_PANIC_COUNT.load(std::memory_order_relaxed) == 0)) return true;
  return is_zero_slow_path();
}

}  // namespace nusk::panicking::panic_count
