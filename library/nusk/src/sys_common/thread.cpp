// The default stack size of new threads.

#include "nusk/sys_common/thread.hpp"

#include <atomic>
#include <cstdlib>

#include "vesh/option.hpp"

namespace nusk::sys_common::thread {

namespace {

using vesh::usize;

// The size, valid once READY is set. A separate flag, because every size
// is a possible value: the size plus 1 would wrap to "not computed" for
// the largest one and send every call back to the environment.
constinit std::atomic<usize> MIN{0};
constinit std::atomic<bool> READY{false};

// An unsigned decimal number with an optional leading '+', as the library
// parses integers; None for anything else, overflow included. Text that is
// not valid UTF-8 holds a byte that is no digit, so it fails here too.
vesh::Option<usize> parse_usize(const char* s) {
  if (*s == '+') ++s;
  if (*s == '\0') return vesh::None;
  usize n = 0;
  for (; *s != '\0'; ++s) {
    if (*s < '0' || *s > '9') return vesh::None;
    if (__builtin_mul_overflow(n, usize{10}, &n) || __builtin_add_overflow(n, static_cast<usize>(*s - '0'), &n))
      return vesh::None;
  }
  return n;
}

}  // namespace

usize min_stack() {
  if (READY.load(std::memory_order_acquire)) return MIN.load(std::memory_order_relaxed);
  // Racing first callers each read the variable; they find the same value.
  usize amt = DEFAULT_MIN_STACK_SIZE;
  if (const char* s = std::getenv("VORN_MIN_STACK")) amt = parse_usize(s).unwrap_or(DEFAULT_MIN_STACK_SIZE);
  MIN.store(amt, std::memory_order_relaxed);
  READY.store(true, std::memory_order_release);
  return amt;
}

}  // namespace nusk::sys_common::thread
