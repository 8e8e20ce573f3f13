// `Barrier`: lets a fixed number of threads wait until all of them have
// arrived, then releases them together; it is reusable, one generation after
// another.
//
//   nusk::sync::Barrier barrier(3);
//   // in each of three threads:
//   if (barrier.wait().is_leader()) { ... exactly one of the three ... }
//
// The last thread to arrive in a generation is its leader and returns at
// once; the others block until it comes. `Barrier(0)` and `Barrier(1)` never
// block: every call leads. Debug: "Barrier { .. }".
#pragma once

#include "nusk/sync/condvar.hpp"
#include "nusk/sync/mutex.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/primitives.hpp"

namespace nusk::sync {

class BarrierWaitResult {
 public:
  constexpr explicit BarrierWaitResult(bool is_leader) : is_leader_(is_leader) {}
  // True for exactly one thread of each generation: the last to arrive.
  constexpr bool is_leader() const { return is_leader_; }

  // "BarrierWaitResult { is_leader: true }".
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const {
    return f.debug_struct("BarrierWaitResult").field("is_leader", is_leader_).finish();
  }

 private:
  bool is_leader_;
};

class Barrier {
 public:
  // A barrier for `n` threads.
  VORN_EXPORT explicit Barrier(vesh::usize n);

  // Blocks until `n` threads (this one included) have called `wait` in this
  // generation. Panics through `unwrap` when a thread panicked inside a
  // wait and poisoned the barrier's lock.
  VORN_EXPORT BarrierWaitResult wait() const;

  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return f.pad("Barrier { .. }"); }

 private:
  struct BarrierState {
    vesh::usize count;
    // Tells the waiters of a finished generation apart from the arrivals
    // of the next one, which may come before they wake up.
    vesh::usize generation_id;
  };

  Mutex<BarrierState> lock_;
  Condvar cvar_;
  vesh::usize num_threads_;
};

}  // namespace nusk::sync
