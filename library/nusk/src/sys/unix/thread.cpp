// Native thread creation, joining, naming and sleeping.

#include "nusk/sys/unix/thread.hpp"

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <sched.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include "nusk/sys/unix/stack_overflow.hpp"
#include "nusk/sys/unix/time.hpp"
#include "pilv/boxed.hpp"
#include "vesh/fmt/arguments.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/panicking.hpp"
#include "vesh/panicking/assert_failed.hpp"

namespace nusk::sys::unix::thread {

namespace {

using vesh::i64;
using vesh::usize;

// The C library's smallest stack when it cannot tell us.
constexpr usize PTHREAD_STACK_MIN_BYTES = 16384;

using MinStackFn = usize (*)(const pthread_attr_t*);

// 0: not looked up yet; 1: absent; anything else: the function.
constinit std::atomic<usize> MIN_STACK_FN{0};

// glibc's minimum covers the static TLS block and the guard page as well,
// which a program with much thread-local data needs beyond PTHREAD_STACK_MIN.
usize min_stack_size(const pthread_attr_t* attr) {
  usize f = MIN_STACK_FN.load(std::memory_order_acquire);
  if (f == 0) {
    static const char NAME[] = "__pthread_get_minstack";
    void* sym = ::dlsym(RTLD_DEFAULT, NAME);
    f = sym == nullptr ? 1 : reinterpret_cast<usize>(sym);
    MIN_STACK_FN.store(f, std::memory_order_release);
  }
  if (f == 1) return PTHREAD_STACK_MIN_BYTES;
  return reinterpret_cast<MinStackFn>(f)(attr);
}

// The thread's first frame. It receives one thin pointer: the outer box
// holding the (three-word) closure box.
extern "C" void* thread_start(void* main) {
  // The signal handler of a stack overflow needs a stack of its own: the
  // overflowed one has no room left. Released when the closure is done.
  stack_overflow::Handler handler;
  pilv::FnOnceBox f = [&] {
    pilv::Box<pilv::FnOnceBox> outer = pilv::Box<pilv::FnOnceBox>::from_raw(static_cast<pilv::FnOnceBox*>(main));
    return std::move(*outer);
  }();
  std::move(f).call_once();
  return nullptr;
}

}  // namespace

io::Result<Thread> Thread::new_(usize stack, pilv::FnOnceBox main) {
  pilv::FnOnceBox* p = pilv::Box<pilv::FnOnceBox>::into_raw(pilv::Box<pilv::FnOnceBox>(std::move(main)));

  pthread_attr_t attr;
  vesh::panicking::assert_eq(::pthread_attr_init(&attr), 0);

  usize minimum = min_stack_size(&attr);
  usize stack_size = stack > minimum ? stack : minimum;
  int r = ::pthread_attr_setstacksize(&attr, stack_size);
  if (r != 0) {
    // Some C libraries want a whole number of pages.
    vesh::panicking::assert_eq(r, EINVAL);
    usize page_size = static_cast<usize>(::sysconf(_SC_PAGESIZE));
    stack_size = (stack_size + page_size - 1) & ~(page_size - 1);
    vesh::panicking::assert_eq(::pthread_attr_setstacksize(&attr, stack_size), 0);
  }

  pthread_t native;
  int ret = ::pthread_create(&native, &attr, &thread_start, p);
  vesh::panicking::assert_eq(::pthread_attr_destroy(&attr), 0);

  if (ret != 0) {
    // The thread never started: the closure and both boxes go here.
    pilv::Box<pilv::FnOnceBox> owned = pilv::Box<pilv::FnOnceBox>::from_raw(p);
    return vesh::Err(io::Error::from_raw_os_error(ret));
  }
  return vesh::Ok(Thread(native));
}

void Thread::join() && {
  owned_ = false;
  int r = ::pthread_join(id_, nullptr);
  if (VORN_UNLIKELY(r != 0)) {
    io::Error error = io::Error::from_raw_os_error(r);
    const vesh::str pieces[] = {"failed to join thread: "};
    const vesh::fmt::ArgumentV1 args[] = {vesh::fmt::argument<vesh::fmt::Display>(error)};
    vesh::panicking::panic_fmt(vesh::fmt::Arguments(pieces, args));
  }
}

void Thread::set_name(const char* name) { (void)::prctl(PR_SET_NAME, name, 0, 0, 0); }

void Thread::yield_now() { (void)::sched_yield(); }

void Thread::sleep(vesh::time::Duration dur) {
  vesh::u64 secs = dur.as_secs();
  long nsecs = static_cast<long>(dur.subsec_nanos());
  // nanosleep takes a signed second count: longer sleeps go in several
  // requests. An interrupted request continues with what it had left.
  while (secs > 0 || nsecs > 0) {
    vesh::u64 part = secs < static_cast<vesh::u64>(time::TIME_T_MAX) ? secs : static_cast<vesh::u64>(time::TIME_T_MAX);
    ::timespec ts{static_cast<time_t>(part), nsecs};
    secs -= part;
    if (::nanosleep(&ts, &ts) == -1) {
      vesh::panicking::assert_eq(errno, EINTR);
      secs += static_cast<vesh::u64>(ts.tv_sec);
      nsecs = ts.tv_nsec;
    } else {
      nsecs = 0;
    }
  }
}

}  // namespace nusk::sys::unix::thread
