// The SIGSEGV/SIGBUS handler and the alternate signal stacks it runs on.
//
// Everything the handler does must be async-signal-safe: it reads the
// thread-information record without making one, formats its report with
// write(2) onto descriptor 2 and either aborts or resets the signal's
// action. It neither allocates nor locks.

#include "nusk/sys/unix/stack_overflow.hpp"

#include <cerrno>
#include <csignal>
#include <sys/mman.h>
#include <unistd.h>

#include "nusk/sys_common/thread_info.hpp"
#include "nusk/sys_common/util.hpp"
#include "vesh/fmt/arguments.hpp"
#include "vesh/option.hpp"
#include "vesh/panicking.hpp"
#include "vesh/str.hpp"

namespace nusk::sys::unix::stack_overflow {

using thread::guard::Range;
using vesh::usize;

namespace {

usize page_size() { return static_cast<usize>(sysconf(_SC_PAGESIZE)); }

void signal_handler(int signum, siginfo_t* info, void*) {
  const usize address = reinterpret_cast<usize>(info->si_addr);
  // The record is only read, never made here: a thread without one has no
  // known guard, so its fault is not called an overflow.
  vesh::Option<Range> guard = sys_common::thread_info::peek_stack_guard();
  if (guard.is_some() && guard->contains(address)) {
    sys_common::util::report_overflow();
    const vesh::str pieces[] = {"stack overflow"};
    sys_common::util::abort(vesh::fmt::Arguments::new_const(pieces));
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
