// The at-exit queue.

#include "nusk/sys_common/at_exit_imp.hpp"

#include <utility>

#include "nusk/sys/unix/mutex.hpp"
#include "pilv/boxed.hpp"
#include "pilv/vec.hpp"
#include "vesh/panicking.hpp"

namespace nusk::sys_common::at_exit_imp {

namespace {

using Queue = pilv::Vec<pilv::FnOnceBox>;

// Statically initialised and never destroyed: any thread may shut the
// process down while others still run.
constinit sys::unix::mutex::Mutex LOCK;
constinit Queue* QUEUE = nullptr;

inline constexpr vesh::usize ITERS = 10;

Queue* done() { return reinterpret_cast<Queue*>(vesh::usize{1}); }

}  // namespace

bool push(pilv::FnOnceBox f) {
  LOCK.lock();
  if (QUEUE == done()) {
    LOCK.unlock();
    // `f` is dropped by the caller, outside the lock: its destructor is
    // user code.
    return false;
  }
  if (QUEUE == nullptr) QUEUE = pilv::Box<Queue>::into_raw(pilv::Box<Queue>(Queue()));
  QUEUE->push(std::move(f));
  LOCK.unlock();
  return true;
}

void cleanup() {
  for (vesh::usize pass = 1; pass <= ITERS; ++pass) {
    LOCK.lock();
    Queue* queue = std::exchange(QUEUE, pass == ITERS ? done() : nullptr);
    LOCK.unlock();
    if (queue == nullptr) continue;
    if (VORN_UNLIKELY(queue == done())) vesh::panicking::panic("assertion failed: queue != DONE");
    // Owned here, so a closure that panics leaves the rest dropped unrun and
    // the vector freed.
    pilv::Box<Queue> owned = pilv::Box<Queue>::from_raw(queue);
    for (pilv::FnOnceBox& f : *owned) std::move(f).call_once();
  }
}

}  // namespace nusk::sys_common::at_exit_imp
