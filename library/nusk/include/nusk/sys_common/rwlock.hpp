// The shared-layer reader-writer locks: `RWLock` in static storage (the
// panic hook's lock) and `MovableRWLock`, one on the heap for objects that
// move (nusk::sync::RwLock).
//
//   constinit nusk::sys_common::rwlock::RWLock HOOK_LOCK;
//   HOOK_LOCK.read();
//   ... read the hook ...
//   HOOK_LOCK.read_unlock();
//
// Both keep the self-deadlock checks of the OS-layer lock: a writer asking
// again, for reading or writing, panics instead of hanging.
#pragma once

#include "nusk/sys/unix/rwlock.hpp"
#include "pilv/boxed.hpp"
#include "vesh/config.hpp"

namespace nusk::sys_common::rwlock {

class RWLock {
 public:
  constexpr RWLock() = default;
  RWLock(const RWLock&) = delete;
  RWLock& operator=(const RWLock&) = delete;

  // Panics with "rwlock maximum reader count exceeded" or "rwlock read lock
  // would result in deadlock".
  void read() { inner_.read(); }
  bool try_read() { return inner_.try_read(); }
  // Panics with "rwlock write lock would result in deadlock".
  void write() { inner_.write(); }
  bool try_write() { return inner_.try_write(); }
  void read_unlock() { inner_.read_unlock(); }
  void write_unlock() { inner_.write_unlock(); }

 private:
  sys::unix::rwlock::RWLock inner_;
};

class MovableRWLock {
 public:
  // Allocates the lock; allocation failure ends the process through the
  // allocation-error handler.
  VORN_EXPORT MovableRWLock();
  // Destroys and frees the lock; it must not be held.
  VORN_EXPORT ~MovableRWLock() noexcept;
  // The lock moves with its box; the moved-from value may only be destroyed.
  MovableRWLock(MovableRWLock&&) noexcept = default;
  MovableRWLock& operator=(MovableRWLock&&) = delete;

  void read() const { inner_->read(); }
  bool try_read() const { return inner_->try_read(); }
  void write() const { inner_->write(); }
  bool try_write() const { return inner_->try_write(); }
  void read_unlock() const { inner_->read_unlock(); }
  void write_unlock() const { inner_->write_unlock(); }

 private:
  pilv::Box<sys::unix::rwlock::RWLock> inner_;
};

}  // namespace nusk::sys_common::rwlock
