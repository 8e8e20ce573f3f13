// The operating-system mutexes: `Mutex`, a plain pthread mutex, and
// `ReentrantMutex`, one that its owner may lock again.
//
// Both are usable as process-wide statics: the constructor is constexpr
// (the all-zero static initialiser), the destructor trivial, so a static is
// initialised before any code runs and never torn down while other threads
// may still hold it.
//
//   constinit nusk::sys::unix::mutex::Mutex LOCK;
//   LOCK.lock();
//   ...
//   LOCK.unlock();
//
// A mutex must not move once used: pthread objects live at their address.
// Owners that free one call `destroy` first. Relocking a plain `Mutex` from
// its owner deadlocks; it is not detected.
#pragma once

#include <pthread.h>

#include "vesh/config.hpp"

namespace nusk::sys::unix::mutex {

class Mutex {
 public:
  // The static initialiser: usable at once, with the default type.
  constexpr Mutex() : inner_(PTHREAD_MUTEX_INITIALIZER) {}
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  // Re-initialises the mutex with type PTHREAD_MUTEX_NORMAL, so that
  // relocking from the owner deadlocks rather than being undefined. Call
  // once, at the final address, before any use.
  VORN_EXPORT void init();

  // The results are ignored: these calls fail only on misuse that the
  // owners of this type rule out.
  void lock() { (void)::pthread_mutex_lock(&inner_); }
  void unlock() { (void)::pthread_mutex_unlock(&inner_); }
  // True when the lock was taken.
  bool try_lock() { return ::pthread_mutex_trylock(&inner_) == 0; }
  void destroy() { (void)::pthread_mutex_destroy(&inner_); }

  // The pthread object, for condition variables.
  pthread_mutex_t* raw() { return &inner_; }

 private:
  pthread_mutex_t inner_;
};

class ReentrantMutex {
 public:
  // The all-zero value; it becomes recursive only through `init`.
  constexpr ReentrantMutex() : inner_(PTHREAD_MUTEX_INITIALIZER) {}
  ReentrantMutex(const ReentrantMutex&) = delete;
  ReentrantMutex& operator=(const ReentrantMutex&) = delete;

  // Makes the mutex recursive (PTHREAD_MUTEX_RECURSIVE). Call once, at the
  // final address, before any use.
  VORN_EXPORT void init();

  // The owner may lock again; each lock needs its unlock.
  void lock() { (void)::pthread_mutex_lock(&inner_); }
  void unlock() { (void)::pthread_mutex_unlock(&inner_); }
  bool try_lock() { return ::pthread_mutex_trylock(&inner_) == 0; }
  void destroy() { (void)::pthread_mutex_destroy(&inner_); }

 private:
  pthread_mutex_t inner_;
};

}  // namespace nusk::sys::unix::mutex
