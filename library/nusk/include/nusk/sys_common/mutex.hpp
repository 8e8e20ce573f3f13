// The shared-layer mutexes: `MovableMutex`, a pthread mutex on the heap for
// objects that move, and `StaticMutex`, one in static storage for the
// library's process-wide locks.
//
//   constinit nusk::sys_common::mutex::StaticMutex ENV_LOCK;
//   {
//     auto guard = ENV_LOCK.lock();   // unlocked when the guard goes
//     ...
//   }
//
//   nusk::sys_common::mutex::MovableMutex m;   // allocated and initialised
//   m.raw_lock();
//   m.raw_unlock();
//
// A pthread mutex must stay at its address, so an owner that moves keeps it
// boxed: the box moves, the mutex does not (the address that a condition
// variable remembers stays right). A static one needs neither allocation nor
// initialisation call and is never destroyed, so it works before start-up
// and while other threads still run at exit.
#pragma once

#include "nusk/sys/unix/mutex.hpp"
#include "pilv/boxed.hpp"
#include "vesh/config.hpp"

namespace nusk::sys_common::mutex {

class MovableMutex {
 public:
  // Allocates the mutex and initialises it as a normal (non-recursive)
  // mutex: relocking from the owner deadlocks. Allocation failure ends the
  // process through the allocation-error handler.
  VORN_EXPORT MovableMutex();
  // Destroys and frees the mutex; it must not be locked.
  VORN_EXPORT ~MovableMutex() noexcept;
  // The mutex moves with its box; the moved-from value may only be
  // destroyed.
  MovableMutex(MovableMutex&&) noexcept = default;
  MovableMutex& operator=(MovableMutex&&) = delete;

  // The OS-layer mutex, at a fixed address for as long as this value lives.
  sys::unix::mutex::Mutex& raw() const { return *inner_; }
  void raw_lock() const { inner_->lock(); }
  // True when the lock was taken.
  bool try_lock() const { return inner_->try_lock(); }
  void raw_unlock() const { inner_->unlock(); }

 private:
  pilv::Box<sys::unix::mutex::Mutex> inner_;
};

class StaticMutex;

// Holds a StaticMutex locked until it goes out of scope. It cannot move:
// it lives in the scope that locked.
class [[nodiscard]] StaticMutexGuard {
 public:
  StaticMutexGuard(const StaticMutexGuard&) = delete;
  StaticMutexGuard& operator=(const StaticMutexGuard&) = delete;
  ~StaticMutexGuard() { lock_->unlock(); }

 private:
  friend class StaticMutex;
  explicit StaticMutexGuard(sys::unix::mutex::Mutex& lock) : lock_(&lock) {}

  sys::unix::mutex::Mutex* lock_;
};

class StaticMutex {
 public:
  // The static initialiser (default mutex type): usable at once.
  constexpr StaticMutex() = default;
  StaticMutex(const StaticMutex&) = delete;
  StaticMutex& operator=(const StaticMutex&) = delete;

  StaticMutexGuard lock() {
    inner_.lock();
    return StaticMutexGuard(inner_);
  }

 private:
  sys::unix::mutex::Mutex inner_;
};

}  // namespace nusk::sys_common::mutex
