// The blocking tokens of the channels.

#include "nusk/sync/mpsc/blocking.hpp"

#include "vesh/fmt/builders.hpp"

namespace nusk::sync::mpsc::blocking {

// Lets one thread sleep until another wakes it, through a shared Inner that holds a flag and the
// sleeper's thread handle. signal() sets the flag before it unparks, and both waits test the flag
// again after each park, so early signals and spurious wake-ups do no harm.
bool SignalToken::signal() const {
  bool expected = false;
  if (!inner_->woken.compare_exchange_strong(expected, true, std::memory_order_seq_cst)) return false;
  inner_->thread.unpark();
  return true;
}

void WaitToken::wait() && {
  pilv::Arc<Inner> inner = std::move(inner_);
  while (!inner->woken.load(std::memory_order_seq_cst)) thread::park();
}

bool WaitToken::wait_max_until(time::Instant end) && {
  pilv::Arc<Inner> inner = std::move(inner_);
  for (;;) {
    // The flag is tested before the clock, so a signal already given counts even when the deadline
    // has passed.
    if (inner->woken.load(std::memory_order_seq_cst)) return true;
    time::Instant now = time::Instant::now();
    if (now >= end) return false;
    thread::park_timeout(end.duration_since(now));
  }
}

vesh::fmt::Result SignalToken::debug(vesh::fmt::Formatter& f) const {
  return f.debug_struct("SignalToken").finish_non_exhaustive();
}
vesh::fmt::Result WaitToken::debug(vesh::fmt::Formatter& f) const {
  return f.debug_struct("WaitToken").finish_non_exhaustive();
}

std::pair<WaitToken, SignalToken> tokens() {
  // The calling thread is the one recorded for unparking, so the thread that will wait must call
  // this.
  pilv::Arc<Inner> inner = pilv::Arc<Inner>::make(thread::current());
  SignalToken signal(inner);
  return {WaitToken(std::move(inner)), std::move(signal)};
}

}  // namespace nusk::sync::mpsc::blocking
