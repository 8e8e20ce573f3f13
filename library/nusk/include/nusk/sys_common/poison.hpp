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
#include "vesh/fmt/builders.hpp"
#include "vesh/option.hpp"
#include "vesh/panic/location.hpp"
#include "vesh/panicking.hpp"
#include "vesh/primitives.hpp"
#include "vesh/result.hpp"
#include "vesh/str.hpp"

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
  PoisonError(PoisonError&&) = default;
  PoisonError(const PoisonError&) = default;
  PoisonError& operator=(PoisonError&&) = default;
  PoisonError& operator=(const PoisonError&) = default;
  // Inlined even on cold paths, as the guards are (see LockResult).
  VORN_INLINE ~PoisonError() {}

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

// The panic of unwrap or expect on a poisoned lock's result: "{msg}:
// \"PoisonError { inner: .. }\"".
// The location comes in parts, all in registers: a Location passed whole
// would be built in memory on the hot path of every lock.
[[noreturn]] VORN_EXPORT VORN_COLD void unwrap_failed(vesh::str msg, vesh::str file, vesh::u32 line, vesh::u32 col);

// Ok(guard), or Err(PoisonError(guard)) when the lock is poisoned: either
// way the lock is held. It reads as a vesh::Result<T, PoisonError<T>> (the
// same operations, Ok and Err convert to it, VORN_TRY works, and it converts
// to that Result) but it holds the value once with a flag beside it, since
// both sides carry the same guard. So taking a lock costs no branch on
// which side is alive, and compilers keep the guard in registers: the
// union of a Result would go through memory around every lock call.
template <class T>
class [[nodiscard]] LockResult {
 public:
  using value_type = T;
  using error_type = PoisonError<T>;

  LockResult(T value, bool poisoned) : inner_(std::move(value)), poisoned_(poisoned) {}
  template <class U>
    requires std::is_constructible_v<T, U&&>
  LockResult(vesh::result::OkValue<U>&& ok) : inner_(T(std::move(ok.value))), poisoned_(false) {}
  template <class U>
    requires std::is_constructible_v<T, U&&>
  LockResult(vesh::result::ErrValue<PoisonError<U>>&& err)
      : inner_(T(std::move(err.error).into_inner())), poisoned_(true) {}
  LockResult(LockResult&&) = default;
  LockResult(const LockResult&) = default;
  LockResult& operator=(LockResult&&) = default;
  LockResult& operator=(const LockResult&) = default;
  // The unwinding path of a panicking unwrap destroys the result; an
  // out-of-line destructor there would take its address, and the compiler
  // would then keep every guard in memory around the lock calls.
  VORN_INLINE ~LockResult() {}

  bool is_ok() const { return !poisoned_; }
  bool is_err() const { return poisoned_; }

  // The value; panics with "called `Result::unwrap()` on an `Err` value:
  // \"PoisonError { inner: .. }\"" when poisoned.
  T& unwrap(vesh::panic::Location loc = vesh::panic::Location::caller()) & {
    if (VORN_UNLIKELY(poisoned_)) unwrap_failed(vesh::result::UNWRAP_ERR_MESSAGE, loc.file(), loc.line(), loc.column());
    return inner_.get_mut();
  }
  const T& unwrap(vesh::panic::Location loc = vesh::panic::Location::caller()) const& {
    if (VORN_UNLIKELY(poisoned_)) unwrap_failed(vesh::result::UNWRAP_ERR_MESSAGE, loc.file(), loc.line(), loc.column());
    return inner_.get_ref();
  }
  T unwrap(vesh::panic::Location loc = vesh::panic::Location::caller()) && {
    if (VORN_UNLIKELY(poisoned_)) unwrap_failed(vesh::result::UNWRAP_ERR_MESSAGE, loc.file(), loc.line(), loc.column());
    return std::move(inner_).into_inner();
  }
  // The value; panics with "{msg}: \"PoisonError { inner: .. }\"".
  T& expect(vesh::str msg, vesh::panic::Location loc = vesh::panic::Location::caller()) & {
    if (VORN_UNLIKELY(poisoned_)) unwrap_failed(msg, loc.file(), loc.line(), loc.column());
    return inner_.get_mut();
  }
  T expect(vesh::str msg, vesh::panic::Location loc = vesh::panic::Location::caller()) && {
    if (VORN_UNLIKELY(poisoned_)) unwrap_failed(msg, loc.file(), loc.line(), loc.column());
    return std::move(inner_).into_inner();
  }
  // The error; panics with "called `Result::unwrap_err()` on an `Ok` value"
  // when not poisoned.
  PoisonError<T>& unwrap_err(vesh::panic::Location loc = vesh::panic::Location::caller()) & {
    if (VORN_UNLIKELY(!poisoned_)) vesh::panicking::panic("called `Result::unwrap_err()` on an `Ok` value", loc);
    return inner_;
  }
  const PoisonError<T>& unwrap_err(vesh::panic::Location loc = vesh::panic::Location::caller()) const& {
    if (VORN_UNLIKELY(!poisoned_)) vesh::panicking::panic("called `Result::unwrap_err()` on an `Ok` value", loc);
    return inner_;
  }
  PoisonError<T> unwrap_err(vesh::panic::Location loc = vesh::panic::Location::caller()) && {
    if (VORN_UNLIKELY(!poisoned_)) vesh::panicking::panic("called `Result::unwrap_err()` on an `Ok` value", loc);
    return std::move(inner_);
  }

  // The value when not poisoned (the guard, and so the lock, is dropped
  // otherwise), and the error when poisoned.
  vesh::Option<T> ok() && {
    if (poisoned_) return vesh::None;
    return vesh::Option<T>(std::move(inner_).into_inner());
  }
  vesh::Option<PoisonError<T>> err() && {
    if (!poisoned_) return vesh::None;
    return vesh::Option<PoisonError<T>>(std::move(inner_));
  }

  // Applies `f` to the value, poisoned or not, keeping which it was.
  template <class F>
  auto map(F&& f) && -> LockResult<std::invoke_result_t<F, T>> {
    return LockResult<std::invoke_result_t<F, T>>(std::forward<F>(f)(std::move(inner_).into_inner()), poisoned_);
  }

  // The plain Result form.
  operator vesh::Result<T, PoisonError<T>>() && {
    if (poisoned_) return vesh::Err(std::move(inner_));
    return vesh::Ok(std::move(inner_).into_inner());
  }

  // Unchecked access for VORN_TRY, which has tested is_ok() first.
  T&& value_unchecked() && { return static_cast<T&&>(inner_.get_mut()); }
  PoisonError<T>&& error_unchecked() && { return std::move(inner_); }
  const T& value_unchecked() const& { return inner_.get_ref(); }
  const PoisonError<T>& error_unchecked() const& { return inner_; }

  // "Ok(..)" with the value's Debug form, or "Err(\"PoisonError { inner: .. }\")".
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const
    requires vesh::fmt::Implements<vesh::fmt::Debug, T>
  {
    if (!poisoned_) return f.debug_tuple("Ok").field(inner_.get_ref()).finish();
    return f.debug_tuple("Err").field(inner_).finish();
  }

 private:
  PoisonError<T> inner_;
  bool poisoned_;
};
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
  LockResult<Guard> borrow() const { return LockResult<Guard>(Guard{thread_panicking()}, get()); }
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
  return std::move(result).map(std::forward<F>(f));
}

}  // namespace nusk::sys_common::poison
