// `Parker`: the blocking token of one thread, on a Linux futex.
//
//   parker.park();                        // on its own thread: sleeps until a token arrives
//   parker.unpark();                      // from any thread: hands it the token
//   parker.park_timeout(Duration::from_millis(5));
//
// The token is one bit: an unpark before the park makes that park return at
// once, and several unparks before one park leave a single token. This is
// what lets a waiter check a condition, then park, without missing a wake-up
// that came in between. A park may also return without a token (a spurious
// wake-up), so callers re-check their condition. Only the thread that owns
// the parker may park on it.
#pragma once

#include <atomic>

#include "vesh/config.hpp"
#include "vesh/primitives.hpp"
#include "vesh/time/duration.hpp"

namespace nusk::sys_common::thread_parker::futex {

class Parker {
 public:
  static constexpr vesh::i32 EMPTY = 0;
  static constexpr vesh::i32 PARKED = -1;
  static constexpr vesh::i32 NOTIFIED = 1;

  constexpr Parker() : state_(EMPTY) {}
  Parker(const Parker&) = delete;
  Parker& operator=(const Parker&) = delete;

  // Consumes the token, sleeping until there is one.
  VORN_EXPORT void park();
  // Consumes the token, sleeping at most `dur` for it; a timeout leaves no
  // trace.
  VORN_EXPORT void park_timeout(vesh::time::Duration dur);
  // Makes the token available and wakes the parked owner.
  VORN_EXPORT void unpark();

 private:
  std::atomic<vesh::i32> state_;
};

}  // namespace nusk::sys_common::thread_parker::futex
