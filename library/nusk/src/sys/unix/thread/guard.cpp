// Guard ranges from the C library's view of each thread's stack.

#include "nusk/sys/unix/thread/guard.hpp"

#include <pthread.h>
#include <unistd.h>

#include "vesh/fmt/num.hpp"
#include "vesh/panicking.hpp"
#include "vesh/panicking/assert_failed.hpp"

namespace nusk::sys::unix::thread::guard {

using vesh::usize;

std::atomic<usize> PAGE_SIZE{0};

vesh::Option<Range> init() {
  long page_size = sysconf(_SC_PAGESIZE);
  if (page_size <= 0) vesh::panicking::panic("assertion failed: page_size != 0");
  const usize page = static_cast<usize>(page_size);
  PAGE_SIZE.store(page, std::memory_order_relaxed);

  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return vesh::None;
  void* stackaddr = nullptr;
  size_t size = 0;
  vesh::panicking::assert_eq(pthread_attr_getstack(&attr, &stackaddr, &size), 0);
  vesh::panicking::assert_eq(pthread_attr_destroy(&attr), 0);

  // The kernel grows the main stack down to its limit and faults on the page
  // below it; that page starts at the first page boundary of the lowest
  // stack address.
  usize low = reinterpret_cast<usize>(stackaddr);
  usize rem = low % page;
  if (rem != 0) low += page - rem;
  return Range{low - page, low};
}

vesh::Option<Range> current() {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return vesh::None;
  size_t guardsize = 0;
  vesh::panicking::assert_eq(pthread_attr_getguardsize(&attr, &guardsize), 0);
  if (guardsize == 0) {
    pthread_attr_destroy(&attr);
    vesh::panicking::panic("there is no guard page");
  }
  void* stackaddr = nullptr;
  size_t size = 0;
  vesh::panicking::assert_eq(pthread_attr_getstack(&attr, &stackaddr, &size), 0);
  vesh::panicking::assert_eq(pthread_attr_destroy(&attr), 0);

  // C library versions differ on whether the reported stack start lies
  // above the guard or at its bottom; covering both sides recognises either.
  const usize start = reinterpret_cast<usize>(stackaddr);
  return Range{start - guardsize, start + guardsize};
}

}  // namespace nusk::sys::unix::thread::guard
