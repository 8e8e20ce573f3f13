// `RwLock<T>`: a reader-writer lock that owns the data it protects: any
// number of readers at once, or one writer.
//
//   nusk::sync::RwLock<Config> config(Config{});
//   {
//     auto r = config.read().unwrap();    // shared: const access
//     use(r->name);
//   }
//   {
//     auto w = config.write().unwrap();   // exclusive
//     w->name = "new";
//   }
//
// Poisoning as for Mutex: a write guard dropped while its thread panics
// poisons the lock, and from then on `read` and `write` answer
// Err(PoisonError) holding the guard. A reader cannot poison: it changes
// nothing. The thread that holds the write lock and asks again, to read or to
// write, panics ("rwlock read lock would result in deadlock", "rwlock write
// lock would result in deadlock") instead of hanging. Whether a waiting
// writer is preferred over new readers is the C library's choice (glibc
// prefers readers). Debug: "RwLock { data: .. }", "<locked>" while written.
#pragma once

#include <concepts>
#include <type_traits>
#include <utility>

#include "nusk/sync/detail/locked_placeholder.hpp"
#include "nusk/sync/poison.hpp"
#include "nusk/sys_common/poison.hpp"
#include "nusk/sys_common/rwlock.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/traits.hpp"

namespace nusk::sync {

template <class T>
class RwLock;

// Shared access to the data of a read-locked RwLock.
template <class T>
class [[nodiscard]] RwLockReadGuard {
 public:
  RwLockReadGuard(RwLockReadGuard&& other) noexcept : lock_(std::exchange(other.lock_, nullptr)) {}
  RwLockReadGuard& operator=(RwLockReadGuard&& other) noexcept {
    if (this != &other) {
      release();
      lock_ = std::exchange(other.lock_, nullptr);
    }
    return *this;
  }
  VORN_INLINE ~RwLockReadGuard() { release(); }

  const T& operator*() const { return lock_->data_; }
  const T* operator->() const { return &lock_->data_; }

  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const
    requires vesh::fmt::Implements<vesh::fmt::Debug, T>
  {
    return vesh::fmt::Debug<T>::fmt(lock_->data_, f);
  }

 private:
  friend class RwLock<T>;
  explicit RwLockReadGuard(const RwLock<T>& lock) : lock_(&lock) {}
  // Always inlined: an out-of-line call on the unwinding path of a panicking
  // unwrap would take the guard's address, and the compiler would then keep
  // every guard in memory around the lock calls.
  VORN_INLINE void release() {
    if (lock_ != nullptr) std::exchange(lock_, nullptr)->inner_.read_unlock();
  }

  const RwLock<T>* lock_;
};

// Exclusive access to the data of a write-locked RwLock.
template <class T>
class [[nodiscard]] RwLockWriteGuard {
 public:
  RwLockWriteGuard(RwLockWriteGuard&& other) noexcept
      : lock_(std::exchange(other.lock_, nullptr)), poison_(other.poison_) {}
  RwLockWriteGuard& operator=(RwLockWriteGuard&& other) noexcept {
    if (this != &other) {
      release();
      lock_ = std::exchange(other.lock_, nullptr);
      poison_ = other.poison_;
    }
    return *this;
  }
  // Poisons the lock if this thread began to panic while holding it.
  VORN_INLINE ~RwLockWriteGuard() { release(); }

  T& operator*() const { return lock_->data_; }
  T* operator->() const { return &lock_->data_; }

  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const
    requires vesh::fmt::Implements<vesh::fmt::Debug, T>
  {
    return vesh::fmt::Debug<T>::fmt(lock_->data_, f);
  }

 private:
  friend class RwLock<T>;
  RwLockWriteGuard(const RwLock<T>& lock, sys_common::poison::Guard poison) : lock_(&lock), poison_(poison) {}
  // Always inlined: an out-of-line call on the unwinding path of a panicking
  // unwrap would take the guard's address, and the compiler would then keep
  // every guard in memory around the lock calls.
  VORN_INLINE void release() {
    if (lock_ == nullptr) return;
    const RwLock<T>* lock = std::exchange(lock_, nullptr);
    lock->poison_.done(poison_);
    lock->inner_.write_unlock();
  }

  const RwLock<T>* lock_;
  sys_common::poison::Guard poison_;
};

template <class T>
class RwLock {
 public:
  // A new unlocked, unpoisoned lock holding `value`. Allocation failure ends
  // the process.
  explicit RwLock(T value) : data_(std::move(value)) {}
  RwLock()
    requires std::default_initializable<T>
      : data_() {}
  template <class... A>
  explicit RwLock(std::in_place_t, A&&... args) : data_(std::forward<A>(args)...) {}
  // Only while nobody holds or shares it; the moved-from lock may only be
  // destroyed.
  RwLock(RwLock&& other) noexcept(std::is_nothrow_move_constructible_v<T>)
      : inner_(std::move(other.inner_)), poison_(other.poison_.get()), data_(std::move(other.data_)) {}
  RwLock& operator=(RwLock&&) = delete;

  // Blocks until no writer holds the lock and takes a shared hold.
  // Err(PoisonError) holding the guard when poisoned. A guard refers to
  // its lock, so a temporary one cannot be locked.
  LockResult<RwLockReadGuard<T>> read() const& {
    inner_.read();
    return read_guard_locked();
  }
  // Err(WouldBlock) when a writer holds the lock.
  TryLockResult<RwLockReadGuard<T>> try_read() const& {
    if (!inner_.try_read()) return vesh::Err(TryLockError<RwLockReadGuard<T>>(WouldBlock{}));
    return to_try(read_guard_locked());
  }
  // Blocks until nobody holds the lock and takes it exclusively.
  LockResult<RwLockWriteGuard<T>> write() const& {
    inner_.write();
    return write_guard_locked();
  }
  // Err(WouldBlock) when anyone holds the lock.
  TryLockResult<RwLockWriteGuard<T>> try_write() const& {
    if (!inner_.try_write()) return vesh::Err(TryLockError<RwLockWriteGuard<T>>(WouldBlock{}));
    return to_try(write_guard_locked());
  }
  LockResult<RwLockReadGuard<T>> read() const&& = delete;
  TryLockResult<RwLockReadGuard<T>> try_read() const&& = delete;
  LockResult<RwLockWriteGuard<T>> write() const&& = delete;
  TryLockResult<RwLockWriteGuard<T>> try_write() const&& = delete;

  bool is_poisoned() const { return poison_.get(); }

  // Moves the data out: Err(PoisonError) holding the data when poisoned.
  LockResult<T> into_inner() && {
    return sys_common::poison::map_result(poison_.borrow(), [this](sys_common::poison::Guard) -> T {
      return std::move(data_);
    });
  }
  // The data, without locking. Err(PoisonError) holding the pointer when
  // poisoned.
  LockResult<T*> get_mut() {
    return sys_common::poison::map_result(poison_.borrow(), [this](sys_common::poison::Guard) { return &data_; });
  }

  // "RwLock { data: .. }", "<locked>" while a writer holds it (the calling
  // thread included): formatting never blocks.
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const
    requires vesh::fmt::Implements<vesh::fmt::Debug, T>
  {
    if (!inner_.try_read()) return f.debug_struct("RwLock").field("data", detail::LockedPlaceholder{}).finish();
    RwLockReadGuard<T> held(*this);
    return f.debug_struct("RwLock").field("data", data_).finish();
  }

 private:
  friend class RwLockReadGuard<T>;
  friend class RwLockWriteGuard<T>;

  LockResult<RwLockReadGuard<T>> read_guard_locked() const {
    return sys_common::poison::map_result(poison_.borrow(),
                                          [this](sys_common::poison::Guard) { return RwLockReadGuard<T>(*this); });
  }
  LockResult<RwLockWriteGuard<T>> write_guard_locked() const {
    return sys_common::poison::map_result(
        poison_.borrow(), [this](sys_common::poison::Guard g) { return RwLockWriteGuard<T>(*this, g); });
  }
  template <class G>
  static TryLockResult<G> to_try(LockResult<G> r) {
    if (VORN_LIKELY(r.is_ok())) return vesh::Ok(std::move(r).value_unchecked());
    return vesh::Err(TryLockError<G>(std::move(r).error_unchecked()));
  }

  sys_common::rwlock::MovableRWLock inner_;
  sys_common::poison::Flag poison_;
  // Reached only through the guards.
  mutable T data_;
};

}  // namespace nusk::sync
