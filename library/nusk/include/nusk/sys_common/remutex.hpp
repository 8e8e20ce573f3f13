// `ReentrantMutex<T>`: a recursive mutex and the value it protects, for
// locks that the same thread may take again while it holds them (the
// standard streams: a panic message printed while printing).
//
//   static nusk::sys_common::remutex::ReentrantMutex<Writer> OUT(Writer{});
//   OUT.init();                   // once, at the final address
//   auto outer = OUT.lock();
//   auto inner = OUT.lock();      // same thread: does not deadlock
//   inner->write(...);            // shared access only
//
// Because two guards of one thread may be alive at once, a guard gives only
// a shared reference; a value that must change keeps its own interior cell.
// The object must not move once `init` ran (pthread mutexes live at their
// address), and it knows no poisoning.
#pragma once

#include <type_traits>
#include <utility>

#include "nusk/sys/unix/mutex.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/option.hpp"

namespace nusk::sys_common::remutex {

template <class T>
class ReentrantMutex;

// Holds the lock once; the last guard of a thread releases it.
template <class T>
class [[nodiscard]] ReentrantMutexGuard {
 public:
  ReentrantMutexGuard(ReentrantMutexGuard&& other) noexcept : lock_(std::exchange(other.lock_, nullptr)) {}
  ReentrantMutexGuard& operator=(ReentrantMutexGuard&& other) noexcept {
    if (this != &other) {
      release();
      lock_ = std::exchange(other.lock_, nullptr);
    }
    return *this;
  }
  ~ReentrantMutexGuard() { release(); }

  const T& operator*() const { return lock_->data_; }
  const T* operator->() const { return &lock_->data_; }

  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const
    requires vesh::fmt::Implements<vesh::fmt::Debug, T>
  {
    return vesh::fmt::Debug<T>::fmt(lock_->data_, f);
  }

 private:
  friend class ReentrantMutex<T>;
  explicit ReentrantMutexGuard(const ReentrantMutex<T>& lock) : lock_(&lock) {}
  // Always inlined: an out-of-line call on the unwinding path of a panicking
  // unwrap would take the guard's address, and the compiler would then keep
  // every guard in memory around the lock calls.
  VORN_INLINE void release() {
    if (lock_ != nullptr) std::exchange(lock_, nullptr)->inner_.unlock();
  }

  const ReentrantMutex<T>* lock_;
};

template <class T>
class ReentrantMutex {
 public:
  // Stores the value beside the all-zero mutex: constant-initialisable, but
  // not usable before `init`.
  constexpr explicit ReentrantMutex(T value) : inner_(), data_(std::move(value)) {}
  ReentrantMutex(const ReentrantMutex&) = delete;
  ReentrantMutex& operator=(const ReentrantMutex&) = delete;
  // It must not be locked.
  ~ReentrantMutex() { inner_.destroy(); }

  // Makes the mutex recursive. Call once, at the final address, before any
  // lock.
  void init() { inner_.init(); }

  ReentrantMutexGuard<T> lock() const {
    inner_.lock();
    return ReentrantMutexGuard<T>(*this);
  }
  // None when another thread holds the lock.
  vesh::Option<ReentrantMutexGuard<T>> try_lock() const {
    if (!inner_.try_lock()) return vesh::None;
    return ReentrantMutexGuard<T>(*this);
  }

 private:
  friend class ReentrantMutexGuard<T>;
  mutable sys::unix::mutex::ReentrantMutex inner_;
  T data_;
};

}  // namespace nusk::sys_common::remutex
