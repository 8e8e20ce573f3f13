// The one-shot wake-up handshake between a thread that blocks and the
// thread that wakes it: `tokens`, `WaitToken` and `SignalToken`.
//
//   auto [wait, signal] = nusk::sync::mpsc::blocking::tokens();   // on the thread that will block
//   // publish `signal` where the other side finds it (under the channel's lock), unlock, then:
//   std::move(wait).wait();                      // returns once signalled
//   // the other side, having taken the SignalToken out:
//   signal.signal();                             // true the first time, false after
//
// The shared state is one flag, set once by compare-and-swap, and the
// waiting thread's handle. The flag is set before the thread is unparked,
// and a thread's parker keeps one pending wake-up, so a signal that comes
// before the wait is not lost: the wait then returns without sleeping.
// Spurious wake-ups only make the waiter test the flag again.
#pragma once

#include <atomic>
#include <utility>

#include "nusk/thread/thread.hpp"
#include "nusk/time/instant.hpp"
#include "pilv/sync/arc.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/error.hpp"

namespace vesh::fmt {
class Formatter;
}

namespace nusk::sync::mpsc::blocking {

struct Inner {
  explicit Inner(thread::Thread t) : thread(std::move(t)), woken(false) {}
  thread::Thread thread;
  std::atomic<bool> woken;
};

class WaitToken;
class SignalToken;
std::pair<WaitToken, SignalToken> tokens();

class SignalToken {
 public:
  SignalToken(SignalToken&&) noexcept = default;
  SignalToken& operator=(SignalToken&&) noexcept = default;
  SignalToken(const SignalToken&) = delete;
  SignalToken& operator=(const SignalToken&) = delete;
  ~SignalToken() noexcept = default;
  // Sets the flag and wakes the waiting thread: true when this call set
  // it, false when the token was signalled already.
  VORN_EXPORT bool signal() const;

  // "SignalToken { .. }".
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

 private:
  friend std::pair<WaitToken, SignalToken> tokens();
  explicit SignalToken(pilv::Arc<Inner> inner) : inner_(std::move(inner)) {}
  pilv::Arc<Inner> inner_;
};

class WaitToken {
 public:
  WaitToken(WaitToken&&) noexcept = default;
  WaitToken& operator=(WaitToken&&) noexcept = default;
  WaitToken(const WaitToken&) = delete;
  WaitToken& operator=(const WaitToken&) = delete;
  ~WaitToken() noexcept = default;
  // Parks the calling thread (the one that made the tokens) until the
  // token is signalled.
  VORN_EXPORT void wait() &&;
  // As `wait`, giving up at `end` on the monotonic clock: true when
  // signalled, false when `end` came first (at once if it has passed and
  // no signal is there).
  VORN_EXPORT bool wait_max_until(time::Instant end) &&;

  // "WaitToken { .. }".
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

 private:
  friend std::pair<WaitToken, SignalToken> tokens();
  explicit WaitToken(pilv::Arc<Inner> inner) : inner_(std::move(inner)) {}
  pilv::Arc<Inner> inner_;
};

// A new pair for the calling thread. Panics as nusk::thread::current()
// does once the thread's local data is gone.
VORN_EXPORT std::pair<WaitToken, SignalToken> tokens();

}  // namespace nusk::sync::mpsc::blocking
