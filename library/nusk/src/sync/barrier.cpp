// The barrier's wait.

#include "nusk/sync/barrier.hpp"

namespace nusk::sync {

Barrier::Barrier(vesh::usize n) : lock_(BarrierState{0, 0}), cvar_(), num_threads_(n) {}

BarrierWaitResult Barrier::wait() const {
  MutexGuard<BarrierState> lock = lock_.lock().unwrap();
  vesh::usize local_gen = lock->generation_id;
  lock->count += 1;
  if (lock->count < num_threads_) {
    // The loop absorbs spurious wake-ups; a changed generation means the
    // leader has come, even if new arrivals already count again.
    while (local_gen == lock->generation_id && lock->count < num_threads_) lock = cvar_.wait(std::move(lock)).unwrap();
    return BarrierWaitResult(false);
  }
  lock->count = 0;
  lock->generation_id += 1;  // unsigned: wraps around
  cvar_.notify_all();
  return BarrierWaitResult(true);
}

}  // namespace nusk::sync
