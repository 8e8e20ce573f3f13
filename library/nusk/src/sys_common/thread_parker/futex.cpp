// The futex parker.

#include "nusk/sys_common/thread_parker/futex.hpp"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include "nusk/sys/unix/time.hpp"

namespace nusk::sys_common::thread_parker::futex {

namespace {

using vesh::i32;

// The futex word is the atomic's own storage: std::atomic<i32> is a plain
// 32-bit word on this platform.
int* word(std::atomic<i32>& state) { return reinterpret_cast<int*>(&state); }

// Sleeps while `*state` equals `expected`, for at most `timeout` when given.
// Every way of returning (woken, timed out, interrupted, the value already
// changed) is the same to the callers: they look at the state again.
void futex_wait(std::atomic<i32>& state, i32 expected, const ::timespec* timeout) {
  (void)::syscall(SYS_futex, word(state), FUTEX_WAIT | FUTEX_PRIVATE_FLAG, expected, timeout, nullptr, 0);
}

void futex_wake(std::atomic<i32>& state) {
  (void)::syscall(SYS_futex, word(state), FUTEX_WAKE | FUTEX_PRIVATE_FLAG, 1, nullptr, nullptr, 0);
}

}  // namespace

void Parker::park() {
  // NOTIFIED -> EMPTY consumes the token; EMPTY -> PARKED announces a sleeper.
  if (state_.fetch_sub(1, std::memory_order_acquire) == NOTIFIED) return;
  for (;;) {
    futex_wait(state_, PARKED, nullptr);
    i32 notified = NOTIFIED;
    if (state_.compare_exchange_strong(notified, EMPTY, std::memory_order_acquire, std::memory_order_acquire))
      return;
    // Spurious or interrupted: sleep again.
  }
}

void Parker::park_timeout(vesh::time::Duration dur) {
  if (state_.fetch_sub(1, std::memory_order_acquire) == NOTIFIED) return;
  // A duration beyond the clock's range waits without a timeout.
  if (dur.as_secs() > static_cast<vesh::u64>(sys::unix::time::TIME_T_MAX)) {
    futex_wait(state_, PARKED, nullptr);
  } else {
    ::timespec ts{static_cast<time_t>(dur.as_secs()), static_cast<long>(dur.subsec_nanos())};
    futex_wait(state_, PARKED, &ts);
  }
  // Whatever woke us: a token that came meanwhile is consumed with it.
  state_.exchange(EMPTY, std::memory_order_acquire);
}

void Parker::unpark() {
  if (state_.exchange(NOTIFIED, std::memory_order_release) == PARKED) futex_wake(state_);
}

}  // namespace nusk::sys_common::thread_parker::futex
