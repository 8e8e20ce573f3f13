// `RWLock`: the operating-system reader-writer lock, a pthread rwlock that
// turns self-deadlock into a panic.
//
//   constinit nusk::sys::unix::rwlock::RWLock HOOK_LOCK;
//   HOOK_LOCK.read();     // shared
//   HOOK_LOCK.read_unlock();
//   HOOK_LOCK.write();    // exclusive
//   HOOK_LOCK.write();    // panics "rwlock write lock would result in deadlock"
//
// Some C libraries grant a read lock to the thread that holds the write lock
// (or report EDEADLK); the lock remembers whether it is write-locked and how
// many readers hold it, so either way the caller gets a panic instead of a
// hang or a broken exclusion. Like the mutexes it is constant-initialised,
// trivially destructible and must not move once used.
#pragma once

#include <atomic>
#include <pthread.h>

#include "vesh/config.hpp"
#include "vesh/primitives.hpp"

namespace nusk::sys::unix::rwlock {

class RWLock {
 public:
  constexpr RWLock() : inner_(PTHREAD_RWLOCK_INITIALIZER), write_locked_(false), num_readers_(0) {}
  RWLock(const RWLock&) = delete;
  RWLock& operator=(const RWLock&) = delete;

  // Shared lock. Panics with "rwlock maximum reader count exceeded" or
  // "rwlock read lock would result in deadlock" (this thread holds the write
  // lock).
  VORN_EXPORT void read();
  // True when the shared lock was taken.
  VORN_EXPORT bool try_read();
  // Exclusive lock. Panics with "rwlock write lock would result in deadlock"
  // when this thread already holds the lock.
  VORN_EXPORT void write();
  // True when the exclusive lock was taken.
  VORN_EXPORT bool try_write();

  void read_unlock() {
    num_readers_.fetch_sub(1, std::memory_order_relaxed);
    (void)::pthread_rwlock_unlock(&inner_);
  }
  void write_unlock() {
    write_locked_ = false;
    (void)::pthread_rwlock_unlock(&inner_);
  }
  void destroy() { (void)::pthread_rwlock_destroy(&inner_); }

 private:
  pthread_rwlock_t inner_;
  // Read or written only by a thread that holds `inner_`.
  bool write_locked_;
  std::atomic<vesh::usize> num_readers_;
};

}  // namespace nusk::sys::unix::rwlock
