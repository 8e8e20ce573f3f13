// The default stack size of new threads.

#include "nusk/sys_common/thread.hpp"

#include <atomic>

#include "nusk/sys/unix/os/env.hpp"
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
vesh::Option<usize> parse_usize(ffi::OsStr text) {
  vesh::Slice<const vesh::u8> s = text.as_bytes();
  usize i = 0;
  if (i < s.len() && s.as_ptr()[i] == '+') ++i;
  if (i == s.len()) return vesh::None;
  usize n = 0;
  for (; i < s.len(); ++i) {
    vesh::u8 b = s.as_ptr()[i];
    if (b < '0' || b > '9') return vesh::None;
    if (__builtin_mul_overflow(n, usize{10}, &n) || __builtin_add_overflow(n, static_cast<usize>(b - '0'), &n))
      return vesh::None;
  }
  return n;
}

}  // namespace

usize min_stack() {
  if (READY.load(std::memory_order_acquire)) return MIN.load(std::memory_order_relaxed);
  // Racing first callers each read the variable; they find the same value.
  usize amt = DEFAULT_MIN_STACK_SIZE;
  // Through the environment lock; the name holds no NUL, so the read
  // cannot fail.
  vesh::Option<ffi::OsString> value = sys::unix::os::getenv("VORN_MIN_STACK").unwrap();
  if (value.is_some()) amt = parse_usize(value->as_os_str()).unwrap_or(DEFAULT_MIN_STACK_SIZE);
  MIN.store(amt, std::memory_order_relaxed);
  READY.store(true, std::memory_order_release);
  return amt;
}

}  // namespace nusk::sys_common::thread
