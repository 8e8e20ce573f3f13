// Lock poisoning: the `Flag` a lock carries, the `Guard` its holder keeps,
// and the error values of a poisoned or busy lock.
//
//   poison::Flag flag;                            // beside the OS lock
//   auto r = poison::map_result(flag.borrow(),    // after taking the lock
//                               [&](poison::Guard g) { return MyGuard(lock, g); });
//   ...
//   flag.done(guard);                             // before releasing it
//
// A lock becomes poisoned when its holder starts panicking while it holds
// it: the protected data may be half-updated. `done` sees that the thread is
// panicking now but was not when it took the lock, and sets the flag for
// good. A thread that takes the lock while already panicking never poisons
// it. Every later `borrow` answers Err, with the lock held and its guard
// inside the `PoisonError`, so a caller that knows how to repair the data
// still can:
//
//   auto r = mutex.lock();
//   MutexGuard<int> g = r.is_ok() ? std::move(r).unwrap() : std::move(r).unwrap_err().into_inner();
#pragma once

#include <atomic>
#include <type_traits>
#include <utility>

#include "nusk/panicking/panic_count.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/error.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/option.hpp"
#include "vesh/result.hpp"

namespace nusk::sys_common::poison {

// The state of a lock's holder: whether it was panicking when it took the
// lock, so that releasing the lock during that same panic does not poison.
struct Guard {
  bool panicking;
};

// The value of a poisoned lock: as a rule the guard, so the lock stays held
// and the data reachable.
template <class T>
class PoisonError {
 public:
  explicit PoisonError(T guard) : guard_(std::move(guard)) {}

  // The guard, to use the data regardless.
  T into_inner() && { return std::move(guard_); }
  const T& get_ref() const { return guard_; }
  T& get_mut() { return guard_; }

  // The guard is left out: its data may be broken, and may not even have a
  // Debug form. Written as a quoted string.
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const {
    return vesh::fmt::Debug<vesh::str>::fmt("PoisonError { inner: .. }", f);
  }
  vesh::fmt::Result display(vesh::fmt::Formatter& f) const {
    return f.pad("poisoned lock: another task failed inside");
  }

 private:
  T guard_;
};

// Why a try_lock failed.
struct WouldBlock {};

template <class T>
class TryLockError {
 public:
  // The lock was taken but is poisoned; the error holds its guard.
  TryLockError(PoisonError<T> error) : poisoned_(std::move(error)) {}
  // The lock is held elsewhere; nothing was taken.
  TryLockError(WouldBlock) : poisoned_(vesh::None) {}

  bool is_poisoned() const { return poisoned_.is_some(); }
  bool is_would_block() const { return poisoned_.is_none(); }
  // The poisoned lock's error, None for WouldBlock.
  vesh::Option<PoisonError<T>> into_poisoned() && { return std::move(poisoned_); }

  // "Poisoned(..)" or "WouldBlock": the guard is left out as in PoisonError.
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const {
    return f.write_str(is_poisoned() ? vesh::str("Poisoned(..)") : vesh::str("WouldBlock"));
  }
  vesh::fmt::Result display(vesh::fmt::Formatter& f) const {
    return f.pad(is_poisoned() ? vesh::str("poisoned lock: another task failed inside")
                               : vesh::str("try_lock failed because the operation would block"));
  }

 private:
  vesh::Option<PoisonError<T>> poisoned_;
};

// Ok(guard), or Err(PoisonError(guard)) when the lock is poisoned: either
// way the lock is held.
template <class T>
using LockResult = vesh::Result<T, PoisonError<T>>;
// Ok(guard), or Err: poisoned (lock held) or would block (not held).
template <class T>
using TryLockResult = vesh::Result<T, TryLockError<T>>;

// The flag of one lock. Relaxed ordering suffices: the lock itself orders
// the write of the flag before the next holder's read.
class Flag {
 public:
  constexpr Flag() : failed_(false) {}
  explicit constexpr Flag(bool failed) : failed_(failed) {}
  Flag(const Flag&) = delete;
  Flag& operator=(const Flag&) = delete;

  // Call right after taking the lock: records whether this thread is
  // panicking, and answers Err when the lock is poisoned.
  LockResult<Guard> borrow() const {
    Guard guard{thread_panicking()};
    if (VORN_UNLIKELY(get())) return vesh::Err(PoisonError<Guard>(guard));
    return vesh::Ok(guard);
  }
  // Call right before releasing the lock: poisons it when this thread
  // started panicking while it held it.
  void done(const Guard& guard) const {
    if (!guard.panicking && thread_panicking()) failed_.store(true, std::memory_order_relaxed);
  }
  bool get() const { return failed_.load(std::memory_order_relaxed); }

 private:
  // nusk::thread::panicking() without the weight of the thread handle's
  // header: one relaxed load of the global count while no thread panics.
  static bool thread_panicking() { return !nusk::panicking::panic_count::is_zero(); }

  mutable std::atomic<bool> failed_;
};

// Applies `f` to the value of `result`, Ok or poisoned, keeping which of
// the two it was: how a lock turns the flag's Guard into its own guard.
template <class T, class F>
auto map_result(LockResult<T> result, F&& f) -> LockResult<std::invoke_result_t<F, T>> {
  using U = std::invoke_result_t<F, T>;
  if (VORN_LIKELY(result.is_ok())) return vesh::Ok(std::forward<F>(f)(std::move(result).value_unchecked()));
  return vesh::Err(PoisonError<U>(std::forward<F>(f)(std::move(result).error_unchecked().into_inner())));
}

}  // namespace nusk::sys_common::poison
