// `Condvar`: a condition variable, for waiting on a Mutex until another
// thread changes the data and tells.
//
//   nusk::sync::Mutex<bool> ready(false);
//   nusk::sync::Condvar cv;
//   // the waiter:
//   auto guard = ready.lock().unwrap();
//   guard = cv.wait_while(std::move(guard), [](bool& r) { return !r; }).unwrap();
//   // the other thread:
//   *ready.lock().unwrap() = true;
//   cv.notify_one();
//
//   auto [g, res] = cv.wait_timeout(std::move(guard), Duration::from_millis(10)).unwrap();
//   if (res.timed_out()) { ... }
//
// A wait releases the guard's lock while it sleeps and holds it again when it
// returns; the guard comes back in the result, Err(PoisonError) holding it
// when the mutex was poisoned meanwhile. Waits may end spuriously: `wait`
// and `wait_timeout` are for loops that re-test their condition, the
// `_while` forms run that loop. Timed waits use the monotonic clock.
//
// A condition variable belongs to the first mutex that waits on it: waiting
// with another mutex panics with "attempted to use a condition variable with
// two mutexes". Notifying needs no lock. Like Mutex it is shared by const
// reference and keeps its pthread object on the heap, so it may move while
// nobody uses it. Debug: "Condvar { .. }".
#pragma once

#include <atomic>
#include <type_traits>
#include <utility>

#include "nusk/sync/mutex.hpp"
#include "nusk/sys/unix/condvar.hpp"
#include "nusk/sys_common/mutex.hpp"
#include "nusk/sys_common/poison.hpp"
#include "nusk/time/instant.hpp"
#include "pilv/boxed.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/primitives.hpp"
#include "vesh/time/duration.hpp"

namespace nusk::sync {

// Whether a timed wait ended because its time ran out.
class WaitTimeoutResult {
 public:
  constexpr explicit WaitTimeoutResult(bool timed_out) : timed_out_(timed_out) {}
  // True when the wait ended by timeout rather than by a notification (or a
  // spurious wake-up).
  constexpr bool timed_out() const { return timed_out_; }

  friend constexpr bool operator==(WaitTimeoutResult, WaitTimeoutResult) = default;

  // "WaitTimeoutResult(true)".
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const {
    return f.debug_tuple("WaitTimeoutResult").field(timed_out_).finish();
  }

 private:
  bool timed_out_;
};

class Condvar {
 public:
  // Allocates the pthread condition variable and binds it to the monotonic
  // clock; a failing pthread call panics with an equality assertion.
  VORN_EXPORT Condvar();
  // No thread may wait on it any more.
  VORN_EXPORT ~Condvar() noexcept;
  // Only while nobody uses it; the moved-from value may only be destroyed.
  Condvar(Condvar&& other) noexcept
      : inner_(std::move(other.inner_)), mutex_(other.mutex_.load(std::memory_order_relaxed)) {}
  Condvar& operator=(Condvar&&) = delete;

  // Releases the guard's lock, sleeps until notified (or woken spuriously),
  // takes the lock again and hands the guard back: Err(PoisonError) holding
  // it when the mutex is poisoned by then.
  template <class T>
  LockResult<MutexGuard<T>> wait(MutexGuard<T> guard) const {
    const Mutex<T>& lock = *guard.lock_;
    wait_raw(lock.inner_);
    return LockResult<MutexGuard<T>>(std::move(guard), lock.poison_.get());
  }

  // Waits while `condition(data)` is true, testing it first: returns with
  // the lock held and the condition false.
  //
  //   guard = cv.wait_while(std::move(guard), [](Queue& q) { return q.empty(); }).unwrap();
  template <class T, class F>
    requires std::is_invocable_r_v<bool, F&, T&>
  LockResult<MutexGuard<T>> wait_while(MutexGuard<T> guard, F condition) const {
    while (condition(*guard)) {
      LockResult<MutexGuard<T>> r = wait(std::move(guard));
      if (VORN_UNLIKELY(r.is_err())) return r;
      guard = std::move(r).value_unchecked();
    }
    return vesh::Ok(std::move(guard));
  }

  // As `wait`, for at most `dur`; the result tells whether time ran out.
  // A duration beyond the clock's range waits until its end.
  template <class T>
  LockResult<std::pair<MutexGuard<T>, WaitTimeoutResult>> wait_timeout(MutexGuard<T> guard,
                                                                        vesh::time::Duration dur) const {
    const Mutex<T>& lock = *guard.lock_;
    bool woken = wait_timeout_raw(lock.inner_, dur);
    using Pair = std::pair<MutexGuard<T>, WaitTimeoutResult>;
    return LockResult<Pair>(Pair(std::move(guard), WaitTimeoutResult(!woken)), lock.poison_.get());
  }

  // Waits while `condition(data)` is true, for at most `dur` in all. The
  // result is timed out when the condition still held at the end.
  template <class T, class F>
    requires std::is_invocable_r_v<bool, F&, T&>
  LockResult<std::pair<MutexGuard<T>, WaitTimeoutResult>> wait_timeout_while(MutexGuard<T> guard,
                                                                              vesh::time::Duration dur,
                                                                              F condition) const {
    using Pair = std::pair<MutexGuard<T>, WaitTimeoutResult>;
    time::Instant start = time::Instant::now();
    for (;;) {
      if (!condition(*guard)) return vesh::Ok(Pair(std::move(guard), WaitTimeoutResult(false)));
      vesh::Option<vesh::time::Duration> left = dur.checked_sub(start.elapsed());
      if (left.is_none()) return vesh::Ok(Pair(std::move(guard), WaitTimeoutResult(true)));
      LockResult<Pair> r = wait_timeout(std::move(guard), *left);
      if (VORN_UNLIKELY(r.is_err())) return r;
      guard = std::move(std::move(r).value_unchecked().first);
    }
  }

  // Wakes one waiting thread, if any.
  void notify_one() const { inner_->notify_one(); }
  // Wakes every waiting thread.
  void notify_all() const { inner_->notify_all(); }

  // Binds this condition variable to `mutex` on first use; panics with
  // "attempted to use a condition variable with two mutexes" when it is
  // already bound to another. Every wait calls it.
  VORN_EXPORT void verify(const sys_common::mutex::MovableMutex& mutex) const;

  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return f.pad("Condvar { .. }"); }

 private:
  // verify, then wait on the mutex's pthread object.
  VORN_EXPORT void wait_raw(const sys_common::mutex::MovableMutex& mutex) const;
  VORN_EXPORT bool wait_timeout_raw(const sys_common::mutex::MovableMutex& mutex, vesh::time::Duration dur) const;

  pilv::Box<sys::unix::condvar::Condvar> inner_;
  // The address of the OS-layer mutex bound to this condition variable, 0
  // before the first wait.
  mutable std::atomic<vesh::usize> mutex_;
};

}  // namespace nusk::sync
