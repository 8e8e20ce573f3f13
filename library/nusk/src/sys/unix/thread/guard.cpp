// Guard ranges from the C library's view of each thread's stack.

#include "nusk/sys/unix/thread/guard.hpp"

#include <pthread.h>
#include <sys/auxv.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>

#include "vesh/fmt/num.hpp"
#include "vesh/panicking.hpp"
#include "vesh/panicking/assert_failed.hpp"

namespace nusk::sys::unix::thread::guard {

using vesh::usize;

std::atomic<usize> PAGE_SIZE{0};

namespace {

// The top of the main thread's stack mapping, from where the kernel put the
// program's file name: it is the first string copied onto a new process's
// stack, right below one null word that ends the mapping. None where that
// does not hold (a program started through the dynamic loader, whose
// AT_EXECFN names a string further down).
vesh::Option<usize> main_stack_top(usize page) {
  const char* name = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  if (name == nullptr) return vesh::None;
  const usize end = reinterpret_cast<usize>(name) + std::strlen(name) + 1;
  const usize top = end + sizeof(usize);
  if (top % page != 0 || *reinterpret_cast<const usize*>(end) != 0) return vesh::None;
  return top;
}

// The page below the lowest address of the calling thread's stack, as the C
// library reports it. For the main thread glibc reads /proc/self/maps for
// this, so it serves only where the cheap answer does not.
vesh::Option<Range> below_reported_stack(usize page) {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return vesh::None;
  void* stackaddr = nullptr;
  size_t size = 0;
  vesh::panicking::assert_eq(pthread_attr_getstack(&attr, &stackaddr, &size), 0);
  vesh::panicking::assert_eq(pthread_attr_destroy(&attr), 0);
  usize low = reinterpret_cast<usize>(stackaddr);
  usize rem = low % page;
  if (rem != 0) low += page - rem;
  return Range{low - page, low};
}

}  // namespace

vesh::Option<Range> init() {
  long page_size = sysconf(_SC_PAGESIZE);
  if (page_size <= 0) vesh::panicking::panic("assertion failed: page_size != 0");
  const usize page = static_cast<usize>(page_size);
  PAGE_SIZE.store(page, std::memory_order_relaxed);

  // The kernel grows the main stack down to the stack limit (in whole pages)
  // below the top of its mapping and faults on the page below that: the
  // same range the C library's view gives, without reading the process's
  // whole memory map at every start.
  struct rlimit limit {};
  if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    if (vesh::Option<usize> top = main_stack_top(page)) {
      const usize size = static_cast<usize>(limit.rlim_cur) & ~(page - 1);
      volatile char here = 0;
      const usize address = reinterpret_cast<usize>(&here);
      // Also on the main stack only when called there (start-up may run on
      // another thread).
      if (size > page && size < *top && *top - size < address && address < *top) {
        const usize low = *top - size;
        return Range{low - page, low};
      }
    }
  }
  return below_reported_stack(page);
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
