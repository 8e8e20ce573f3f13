// `Condvar`: the operating-system condition variable, a pthread condition
// variable on the monotonic clock, so that setting the wall clock does not
// stretch or cut a timed wait.
//
//   constinit nusk::sys::unix::condvar::Condvar READY;   // then once: READY.init();
//   LOCK.lock();
//   while (!ready) READY.wait(LOCK);
//   LOCK.unlock();
//   bool woken = READY.wait_timeout(LOCK, Duration::from_millis(10));   // false: timed out
//
// Spurious wake-ups are the caller's concern: a waiter re-tests its
// condition. Like the mutexes it is constant-initialised, trivially
// destructible and must not move once used.
#pragma once

#include <pthread.h>

#include "nusk/sys/unix/mutex.hpp"
#include "vesh/config.hpp"
#include "vesh/time/duration.hpp"

namespace nusk::sys::unix::condvar {

class Condvar {
 public:
  // The all-zero value; `init` must run before the first use.
  constexpr Condvar() : inner_(PTHREAD_COND_INITIALIZER) {}
  Condvar(const Condvar&) = delete;
  Condvar& operator=(const Condvar&) = delete;

  // Binds the condition variable to CLOCK_MONOTONIC. Call once, at the final
  // address; a failing pthread call panics with an equality assertion.
  VORN_EXPORT void init();

  void notify_one() { (void)::pthread_cond_signal(&inner_); }
  void notify_all() { (void)::pthread_cond_broadcast(&inner_); }
  // Releases `mutex` (held by the caller), waits, and takes it back.
  void wait(mutex::Mutex& mutex) { (void)::pthread_cond_wait(&inner_, mutex.raw()); }
  // As `wait`, for at most `dur`: true when woken, false on timeout. A
  // duration too large for the clock waits until the end of its range.
  VORN_EXPORT bool wait_timeout(mutex::Mutex& mutex, vesh::time::Duration dur);
  void destroy() { (void)::pthread_cond_destroy(&inner_); }

 private:
  pthread_cond_t inner_;
};

}  // namespace nusk::sys::unix::condvar
