// The SIGSEGV/SIGBUS handler and the alternate signal stacks it runs on.
//
// Everything the handler does must be async-signal-safe: it reads one
// thread-local record, writes fixed texts with write(2) and either aborts or
// resets the signal's action. It neither allocates nor locks.

#include "nusk/sys/unix/stack_overflow.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

#include "vesh/panicking.hpp"
#include "vesh/str.hpp"

namespace nusk::sys::unix::stack_overflow {

using thread::guard::Range;
using vesh::usize;

namespace {

// ---------------------------------------------------------------------------
// Stand-in for the thread-information slot: the faulting thread's guard range
// and name. The per-thread record becomes the slot's `stack_guard`, and the
// name lookup the current thread's name; both must stay free of allocation
// and locks, since the signal handler calls them.
//
// Initial-exec TLS is read with one instruction; the general model may call
// into the dynamic loader, which can allocate.
[[gnu::tls_model("initial-exec")]] constinit thread_local Range current_guard_range{0, 0};

Range current_guard() { return current_guard_range; }

vesh::Option<vesh::str> current_thread_name() { return vesh::None; }

// ---------------------------------------------------------------------------
// Stand-ins for the fatal-error output, with the fixed texts written straight
// to descriptor 2: `report_overflow` becomes the shared report of the same
// name and `abort_stack_overflow` the fatal runtime error "stack overflow".

void write_stderr(vesh::str text) {
  const vesh::u8* p = text.as_ptr();
  usize left = text.len();
  while (left > 0) {
    ssize_t n = ::write(2, p, left);
    if (n < 0 && errno == EINTR) continue;
    // A closed or broken descriptor 2 loses the report; the abort follows anyway.
    if (n <= 0) return;
    p += n;
    left -= static_cast<usize>(n);
  }
}

void report_overflow() {
  vesh::Option<vesh::str> name = current_thread_name();
  write_stderr("\nthread '");
  write_stderr(name.is_some() ? *name : vesh::str("<unknown>"));
  write_stderr("' has overflowed its stack\n");
}

[[noreturn]] void abort_stack_overflow() {
  write_stderr("fatal runtime error: stack overflow\n");
  ::abort();
}

// ---------------------------------------------------------------------------

usize page_size() { return static_cast<usize>(sysconf(_SC_PAGESIZE)); }

void signal_handler(int signum, siginfo_t* info, void*) {
  const usize address = reinterpret_cast<usize>(info->si_addr);
  if (current_guard().contains(address)) {
    report_overflow();
    abort_stack_overflow();
  }
  // Not an overflow: with the default action back in place the faulting
  // instruction runs again and ends the process by this same signal, as if
  // no handler had been installed.
  const int saved_errno = errno;
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigaction(signum, &action, nullptr);
  errno = saved_errno;
}

}  // namespace

void set_current_guard(vesh::Option<Range> guard) { current_guard_range = guard.is_some() ? *guard : Range{0, 0}; }

Handler::Handler() : data_(imp::make_handler()) {}

Handler& Handler::operator=(Handler&& other) noexcept {
  if (this != &other) {
    imp::drop_handler(data_);
    data_ = other.data_;
    other.data_ = nullptr;
  }
  return *this;
}

Handler::~Handler() { imp::drop_handler(data_); }

namespace imp {

std::atomic<bool> NEED_ALTSTACK{false};
std::atomic<void*> MAIN_ALTSTACK{nullptr};

void init() {
  for (int signum : {SIGSEGV, SIGBUS}) {
    struct sigaction action {};
    sigaction(signum, nullptr, &action);
    // A program's own handler, or its choice to ignore the signal, stays.
    if (action.sa_handler != SIG_DFL) continue;
    action.sa_sigaction = signal_handler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigaction(signum, &action, nullptr);
    NEED_ALTSTACK.store(true, std::memory_order_relaxed);
  }
  MAIN_ALTSTACK.store(make_handler(), std::memory_order_relaxed);
}

void cleanup() { drop_handler(MAIN_ALTSTACK.exchange(nullptr, std::memory_order_relaxed)); }

void* make_handler() {
  if (!NEED_ALTSTACK.load(std::memory_order_relaxed)) return nullptr;
  stack_t old{};
  sigaltstack(nullptr, &old);
  // The thread already has an alternate stack (the program's own): keep it.
  if ((old.ss_flags & SS_DISABLE) == 0) return nullptr;

  const usize page = page_size();
  void* mapping = mmap(nullptr, page + SIGSTKSZ_BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) vesh::panicking::panic("failed to allocate an alternative stack");
  // The lowest page stays inaccessible, so a handler that overflows its own
  // small stack faults instead of writing over the memory below.
  if (mprotect(mapping, page, PROT_NONE) != 0) {
    munmap(mapping, page + SIGSTKSZ_BYTES);
    vesh::panicking::panic("failed to set up alternative stack guard page");
  }
  void* stack = static_cast<char*>(mapping) + page;
  stack_t fresh{};
  fresh.ss_sp = stack;
  fresh.ss_flags = 0;
  fresh.ss_size = SIGSTKSZ_BYTES;
  sigaltstack(&fresh, nullptr);
  return stack;
}

void drop_handler(void* handler) {
  if (handler == nullptr) return;
  stack_t disable{};
  disable.ss_sp = nullptr;
  disable.ss_flags = SS_DISABLE;
  disable.ss_size = SIGSTKSZ_BYTES;
  sigaltstack(&disable, nullptr);
  const usize page = page_size();
  munmap(static_cast<char*>(handler) - page, page + SIGSTKSZ_BYTES);
}

}  // namespace imp
}  // namespace nusk::sys::unix::stack_overflow
