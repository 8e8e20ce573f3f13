// The condition variable's set-up on the monotonic clock and its timed wait.

#include "nusk/sys/unix/condvar.hpp"

#include <cerrno>
#include <time.h>

#include "nusk/sys/unix/time.hpp"
#include "vesh/panicking.hpp"
#include "vesh/panicking/assert_failed.hpp"

namespace nusk::sys::unix::condvar {

using vesh::i64;

void Condvar::init() {
  pthread_condattr_t attr;
  vesh::panicking::assert_eq(::pthread_condattr_init(&attr), 0);
  vesh::panicking::assert_eq(::pthread_condattr_setclock(&attr, CLOCK_MONOTONIC), 0);
  vesh::panicking::assert_eq(::pthread_cond_init(&inner_, &attr), 0);
  vesh::panicking::assert_eq(::pthread_condattr_destroy(&attr), 0);
}

bool Condvar::wait_timeout(mutex::Mutex& mutex, vesh::time::Duration dur) {
  ::timespec now;
  vesh::panicking::assert_eq(::clock_gettime(CLOCK_MONOTONIC, &now), 0);

  // Both parts are below 10^9, so their sum cannot overflow.
  i64 nsec = static_cast<i64>(dur.subsec_nanos()) + now.tv_nsec;
  i64 secs = dur.as_secs() > static_cast<vesh::u64>(time::TIME_T_MAX) ? time::TIME_T_MAX
                                                                      : static_cast<i64>(dur.as_secs());
  bool overflow = __builtin_add_overflow(secs, nsec / time::NSEC_PER_SEC, &secs) ||
                  __builtin_add_overflow(secs, static_cast<i64>(now.tv_sec), &secs);
  // A deadline beyond the clock's range becomes its last instant, so huge
  // durations wait (practically) forever rather than fail.
  ::timespec deadline = overflow ? ::timespec{time::TIME_T_MAX, time::NSEC_PER_SEC - 1}
                                 : ::timespec{secs, nsec % time::NSEC_PER_SEC};

  int r = ::pthread_cond_timedwait(&inner_, mutex.raw(), &deadline);
  if (VORN_UNLIKELY(r != ETIMEDOUT && r != 0))
    vesh::panicking::panic("assertion failed: r == libc::ETIMEDOUT || r == 0");
  return r == 0;
}

}  // namespace nusk::sys::unix::condvar
