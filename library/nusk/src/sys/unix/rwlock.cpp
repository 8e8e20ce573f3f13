// The reader-writer lock's acquisitions and their self-deadlock checks.

#include "nusk/sys/unix/rwlock.hpp"

#include <cerrno>

#include "vesh/panicking.hpp"

namespace nusk::sys::unix::rwlock {

void RWLock::read() {
  int r = ::pthread_rwlock_rdlock(&inner_);
  if (VORN_UNLIKELY(r == EAGAIN)) vesh::panicking::panic("rwlock maximum reader count exceeded");
  // A read lock granted while this thread holds the write lock would let a
  // reader see data in the middle of a write.
  if (VORN_UNLIKELY(r == EDEADLK || (r == 0 && write_locked_))) {
    if (r == 0) (void)::pthread_rwlock_unlock(&inner_);
    vesh::panicking::panic("rwlock read lock would result in deadlock");
  }
  // Other failures cannot happen on an initialised lock; they count as
  // success, as the unlock that follows expects.
  num_readers_.fetch_add(1, std::memory_order_relaxed);
}

bool RWLock::try_read() {
  if (::pthread_rwlock_tryrdlock(&inner_) != 0) return false;
  if (write_locked_) {
    (void)::pthread_rwlock_unlock(&inner_);
    return false;
  }
  num_readers_.fetch_add(1, std::memory_order_relaxed);
  return true;
}

void RWLock::write() {
  int r = ::pthread_rwlock_wrlock(&inner_);
  // A granted write lock with the flag set or readers counted means this
  // thread already holds the lock.
  if (VORN_UNLIKELY(r == EDEADLK || (r == 0 && write_locked_) ||
                    num_readers_.load(std::memory_order_relaxed) != 0)) {
    if (r == 0) (void)::pthread_rwlock_unlock(&inner_);
    vesh::panicking::panic("rwlock write lock would result in deadlock");
  }
  write_locked_ = true;
}

bool RWLock::try_write() {
  if (::pthread_rwlock_trywrlock(&inner_) != 0) return false;
  if (write_locked_ || num_readers_.load(std::memory_order_relaxed) != 0) {
    (void)::pthread_rwlock_unlock(&inner_);
    return false;
  }
  write_locked_ = true;
  return true;
}

}  // namespace nusk::sys::unix::rwlock
