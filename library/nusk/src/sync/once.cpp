// The engine of `Once`: electing the runner, queueing and waking waiters.

#include "nusk/sync/once.hpp"

#include "nusk/thread/thread.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/impls.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/panicking.hpp"
#include "vesh/panicking/assert_failed.hpp"

namespace nusk::sync {

namespace {

using namespace once;
using vesh::usize;

// A waiting thread, on its own stack. Nodes are word-aligned, so the two
// state bits below their address are free.
struct Waiter {
  vesh::Option<thread::Thread> thread;
  std::atomic<bool> signaled;
  Waiter* next;
};
static_assert(alignof(Waiter) > STATE_MASK);

// Held by the running thread: publishes the final state and wakes every
// waiter when it goes, also while a panic unwinds.
struct WaiterQueue {
  std::atomic<usize>* state_and_queue;
  usize set_state_on_drop_to;

  ~WaiterQueue() {
    usize old = state_and_queue->exchange(set_state_on_drop_to, std::memory_order_acq_rel);
    vesh::panicking::assert_eq(old & STATE_MASK, RUNNING);
    // Newest first: the list is a stack.
    Waiter* queue = reinterpret_cast<Waiter*>(old & ~STATE_MASK);
    while (queue != nullptr) {
      Waiter* next = queue->next;
      thread::Thread t = queue->thread.take().unwrap();
      // From here on the node may vanish: its thread may leave at once.
      queue->signaled.store(true, std::memory_order_release);
      t.unpark();
      queue = next;
    }
  }
};

void wait(std::atomic<usize>& state_and_queue, usize current) {
  for (;;) {
    if ((current & STATE_MASK) != RUNNING) return;
    Waiter node{vesh::Option<thread::Thread>(thread::current()), false,
                reinterpret_cast<Waiter*>(current & ~STATE_MASK)};
    usize me = reinterpret_cast<usize>(&node) | RUNNING;
    // A failed exchange means the word moved on (another waiter, or the
    // end of the run): look again with what was found.
    if (!state_and_queue.compare_exchange_strong(current, me, std::memory_order_release, std::memory_order_relaxed))
      continue;
    // The parker keeps an unpark that comes before the park, so a wake-up
    // between this check and the park is not lost.
    while (!node.signaled.load(std::memory_order_acquire)) thread::park();
    return;
  }
}

}  // namespace

void Once::call_inner(bool ignore_poisoning, Init init) {
  usize current = state_and_queue_.load(std::memory_order_acquire);
  for (;;) {
    switch (current) {
      case COMPLETE:
        return;
      case POISONED:
        if (!ignore_poisoning) vesh::panicking::panic("Once instance has previously been poisoned");
        [[fallthrough]];
      case INCOMPLETE: {
        if (!state_and_queue_.compare_exchange_strong(current, RUNNING, std::memory_order_acquire,
                                                      std::memory_order_acquire))
          continue;
        WaiterQueue guard{&state_and_queue_, POISONED};
        OnceState state(current == POISONED);
        init.call(init.data, state);
        guard.set_state_on_drop_to = state.set_state_on_drop_to_;
        return;
      }
      default:
        if ((current & STATE_MASK) != RUNNING)
          vesh::panicking::panic("assertion failed: state_and_queue & STATE_MASK == RUNNING");
        wait(state_and_queue_, current);
        current = state_and_queue_.load(std::memory_order_acquire);
    }
  }
}

vesh::fmt::Result Once::debug(vesh::fmt::Formatter& f) const { return f.pad("Once { .. }"); }

vesh::fmt::Result OnceState::debug(vesh::fmt::Formatter& f) const {
  usize on_drop = set_state_on_drop_to_;
  return f.debug_struct("OnceState").field("poisoned", poisoned_).field("set_state_on_drop_to", on_drop).finish();
}

}  // namespace nusk::sync
