// `Mutex<T>`: a mutual-exclusion lock that owns the data it protects. The
// data is reachable only through the guard that `lock` returns, and the
// guard releases the lock when it goes out of scope.
//
//   nusk::sync::Mutex<int> counter(0);
//   {
//     auto guard = counter.lock().unwrap();   // blocks until free
//     *guard += 1;
//   }                                         // unlocked here
//
//   auto r = counter.try_lock();              // never blocks
//   if (r.is_err() && r.unwrap_err().is_would_block()) { ... held elsewhere ... }
//
// Poisoning: a guard dropped while its thread panics (a panic that began
// after the lock was taken) marks the mutex poisoned for good; from then on
// `lock` answers Err(PoisonError) whose `into_inner()` is the guard, the
// lock held, so that a caller who can repair the data may still reach it.
// Relocking from the thread that holds the lock deadlocks; it is not
// detected.
//
// A Mutex is shared by const reference: locking is what makes access safe,
// so `lock` and `try_lock` are const. The pthread mutex lives on the heap,
// so a Mutex may move (while no one holds or shares it) and a Condvar bound
// to it keeps working. Debug: "Mutex { data: 5 }", or "Mutex { data: <locked> }"
// while the lock is held.
#pragma once

#include <concepts>
#include <type_traits>
#include <utility>

#include "nusk/sync/detail/locked_placeholder.hpp"
#include "nusk/sync/poison.hpp"
#include "nusk/sys_common/mutex.hpp"
#include "nusk/sys_common/poison.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/traits.hpp"

namespace nusk::sync {

class Condvar;
template <class T>
class Mutex;

// Access to the data of a locked Mutex. A moved-from guard holds nothing
// and may only be destroyed or assigned to.
template <class T>
class [[nodiscard]] MutexGuard {
 public:
  MutexGuard(MutexGuard&& other) noexcept
      : lock_(std::exchange(other.lock_, nullptr)), raw_(other.raw_), poison_(other.poison_) {}
  MutexGuard& operator=(MutexGuard&& other) noexcept {
    if (this != &other) {
      release();
      lock_ = std::exchange(other.lock_, nullptr);
      raw_ = other.raw_;
      poison_ = other.poison_;
    }
    return *this;
  }
  MutexGuard(const MutexGuard&) = delete;
  MutexGuard& operator=(const MutexGuard&) = delete;
  // Poisons the mutex if this thread began to panic while holding it, then
  // unlocks.
  VORN_INLINE ~MutexGuard() { release(); }

  T& operator*() const { return lock_->data_; }
  T* operator->() const { return &lock_->data_; }

  // The data's own forms.
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const
    requires vesh::fmt::Implements<vesh::fmt::Debug, T>
  {
    return vesh::fmt::Debug<T>::fmt(lock_->data_, f);
  }
  vesh::fmt::Result display(vesh::fmt::Formatter& f) const
    requires vesh::fmt::Implements<vesh::fmt::Display, T>
  {
    return vesh::fmt::Display<T>::fmt(lock_->data_, f);
  }

 private:
  friend class Mutex<T>;
  friend class Condvar;
  MutexGuard(const Mutex<T>& lock, sys::unix::mutex::Mutex& raw, sys_common::poison::Guard poison)
      : lock_(&lock), raw_(&raw), poison_(poison) {}
  // Always inlined: an out-of-line call on the unwinding path of a panicking
  // unwrap would take the guard's address, and the compiler would then keep
  // every guard in memory around the lock calls.
  VORN_INLINE void release() {
    if (lock_ == nullptr) return;
    const Mutex<T>* lock = std::exchange(lock_, nullptr);
    lock->poison_.done(poison_);
    raw_->unlock();
  }

  const Mutex<T>* lock_;
  // The OS-layer mutex, as `lock` found it: unlocking through the Mutex would
  // read its box again right after the locked instruction, on the critical
  // path of every lock and unlock.
  sys::unix::mutex::Mutex* raw_;
  sys_common::poison::Guard poison_;
};

template <class T>
class Mutex {
 public:
  // A new unlocked, unpoisoned mutex holding `value`. Allocates the pthread
  // mutex; allocation failure ends the process.
  explicit Mutex(T value) : data_(std::move(value)) {}
  Mutex()
    requires std::default_initializable<T>
      : data_() {}
  // Constructs the data in place, for types that cannot move.
  template <class... A>
  explicit Mutex(std::in_place_t, A&&... args) : data_(std::forward<A>(args)...) {}
  // Only while nobody holds or shares it; the moved-from mutex may only be
  // destroyed.
  Mutex(Mutex&& other) noexcept(std::is_nothrow_move_constructible_v<T>)
      : inner_(std::move(other.inner_)), poison_(other.poison_.get()), data_(std::move(other.data_)) {}
  Mutex& operator=(Mutex&&) = delete;

  // Blocks until the lock is free and takes it. Err(PoisonError) when the
  // mutex is poisoned; the lock is held either way.
  //
  // A guard refers to its mutex, so a temporary one cannot be locked.
  LockResult<MutexGuard<T>> lock() const& {
    sys::unix::mutex::Mutex& raw = inner_.raw();
    raw.lock();
    return guard_locked(raw);
  }
  // Takes the lock if it is free: Err(WouldBlock) when it is held (by any
  // thread, this one included), Err(Poisoned) holding the guard when taken
  // but poisoned.
  TryLockResult<MutexGuard<T>> try_lock() const& {
    if (!inner_.try_lock()) return vesh::Err(TryLockError<MutexGuard<T>>(WouldBlock{}));
    LockResult<MutexGuard<T>> r = guard_locked(inner_.raw());
    if (VORN_LIKELY(r.is_ok())) return vesh::Ok(std::move(r).value_unchecked());
    return vesh::Err(TryLockError<MutexGuard<T>>(std::move(r).error_unchecked()));
  }
  LockResult<MutexGuard<T>> lock() const&& = delete;
  TryLockResult<MutexGuard<T>> try_lock() const&& = delete;

  // Whether a thread panicked while holding the lock. Another thread may
  // poison it right after this answers false.
  bool is_poisoned() const { return poison_.get(); }

  // Moves the data out (the mutex is no longer used): Err(PoisonError)
  // holding the data when poisoned.
  LockResult<T> into_inner() && {
    return sys_common::poison::map_result(poison_.borrow(), [this](sys_common::poison::Guard) -> T {
      return std::move(data_);
    });
  }
  // The data, without locking: exclusive access to the mutex rules out any
  // guard. Err(PoisonError) holding the pointer when poisoned.
  LockResult<T*> get_mut() {
    return sys_common::poison::map_result(poison_.borrow(), [this](sys_common::poison::Guard) { return &data_; });
  }

  // "Mutex { data: .. }" with the data's Debug form, or "<locked>" while the
  // lock is held, also by the calling thread: formatting never blocks.
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const
    requires vesh::fmt::Implements<vesh::fmt::Debug, T>
  {
    if (!inner_.try_lock()) return f.debug_struct("Mutex").field("data", detail::LockedPlaceholder{}).finish();
    LockResult<MutexGuard<T>> held = guard_locked(inner_.raw());  // unlocks on return, poisoned or not
    return f.debug_struct("Mutex").field("data", data_).finish();
  }

 private:
  friend class MutexGuard<T>;
  friend class Condvar;

  // The guard of the lock just taken.
  LockResult<MutexGuard<T>> guard_locked(sys::unix::mutex::Mutex& raw) const {
    return sys_common::poison::map_result(
        poison_.borrow(), [this, &raw](sys_common::poison::Guard g) { return MutexGuard<T>(*this, raw, g); });
  }

  sys_common::mutex::MovableMutex inner_;
  sys_common::poison::Flag poison_;
  // Reached only by the holder of the lock.
  mutable T data_;
};

}  // namespace nusk::sync
