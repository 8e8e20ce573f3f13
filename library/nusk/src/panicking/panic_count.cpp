// The process-wide and per-thread panic counts.

#include "nusk/panicking/panic_count.hpp"

#include "../thread/local_slot.hpp"

namespace nusk::panicking::panic_count {

using vesh::usize;

constinit std::atomic<usize> GLOBAL_PANIC_COUNT{0};
VORN_THREAD_LOCAL_WITH(VORN_LIBRARY_TLS, usize, LOCAL_PANIC_COUNT, 0);

// Returns this thread's new count, which vorn_panic_with_hook compares with 2 and 1: a first panic
// gets 1 and may unwind. Relaxed is enough for the global add, since no other data is published
// through it.
usize increase() {
  GLOBAL_PANIC_COUNT.fetch_add(1, std::memory_order_relaxed);
  return LOCAL_PANIC_COUNT.with([](usize& c) { return ++c; });
}

usize decrease() {
  GLOBAL_PANIC_COUNT.fetch_sub(1, std::memory_order_relaxed);
  return LOCAL_PANIC_COUNT.with([](usize& c) { return --c; });
}

usize get() {
  return LOCAL_PANIC_COUNT.with([](usize& c) { return c; });
}

// The thread's own count decides, as the global one also counts panics of other threads.
bool is_zero_slow_path() { return get() == 0; }

}  // namespace nusk::panicking::panic_count
