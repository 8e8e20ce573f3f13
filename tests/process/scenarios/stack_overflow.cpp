// Faults under the stack-overflow handler, one mode per run.
//
// Usage: stack_overflow MODE
//   main          overflow the main thread's stack
//   thread        overflow a spawned thread's stack; the thread owns a Handler
//   named_thread  overflow the stack of a thread spawned by a Builder named
//                 "worker"
//   null          write through a null pointer
//   sigbus        touch a mapping beyond the end of its (empty) file
//   own_handler   the program's own SIGSEGV handler, set before start-up, stays;
//                 SIGBUS is still taken over; then a null write
//   own_altstack  the program's own alternate stack stays, and the overflow
//                 report still comes, from that stack
//   all_own       with both signals handled by the program nothing is made
//   lifecycle     alternate stacks are made, protected, disabled and unmapped
// Check failures print a line and exit 1.
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "nusk/sys/unix/stack_overflow.hpp"
#include "nusk/sys/unix/thread/guard.hpp"
#include "nusk/sys_common/thread_info.hpp"
#include "nusk/thread/builder.hpp"
#include "nusk/thread/thread.hpp"
#include "pilv/string.hpp"

namespace so = nusk::sys::unix::stack_overflow;
namespace guard = nusk::sys::unix::thread::guard;
namespace thread_info = nusk::sys_common::thread_info;

namespace {

volatile bool stop_recursion = false;

// Small frames, so each step down the stack touches the page just below the
// last one and the first fault lands in the guard page.
__attribute__((noinline)) unsigned recurse(unsigned depth) {
  volatile char frame[256];
  frame[0] = static_cast<char>(depth);
  if (stop_recursion) return frame[0];
  return recurse(depth + 1) + frame[0];
}

// A field of a null object: the null page, yet not the null pointer itself,
// which the undefined-behaviour checker would catch before the fault.
void write_null() {
  volatile std::uintptr_t address = 16;
  *reinterpret_cast<volatile int*>(address) = 1;
}

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "check failed: %s\n", what);
  std::exit(1);
}

// The start-up routine's part: the main thread's guard, the handler, and the
// main thread's record under the name "main".
void start_up() {
  vesh::Option<guard::Range> main_guard = guard::init();
  so::imp::init();
  thread_info::set(main_guard, nusk::thread::Thread(vesh::Option<pilv::String>(pilv::String::from("main"))));
}

void own_segv_handler(int) {
  static const char text[] = "own handler\n";
  ssize_t ignored = write(2, text, sizeof text - 1);
  (void)ignored;
  _exit(7);
}

bool installed_by_library(int signum) {
  struct sigaction action {};
  sigaction(signum, nullptr, &action);
  return (action.sa_flags & (SA_SIGINFO | SA_ONSTACK)) == (SA_SIGINFO | SA_ONSTACK) && action.sa_handler != SIG_DFL &&
         action.sa_handler != SIG_IGN;
}

stack_t current_altstack() {
  stack_t st{};
  sigaltstack(nullptr, &st);
  return st;
}

// Unmapped memory makes msync fail with ENOMEM.
bool mapped(void* address, size_t len) { return msync(address, len, MS_ASYNC) == 0 || errno != ENOMEM; }

// The protection of the mapping that holds `address`, as the kernel lists
// it ("---p", "rw-p"), or "" when none does.
std::string protection_of(const void* address) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  const auto want = reinterpret_cast<unsigned long>(address);
  while (std::getline(maps, line)) {
    std::istringstream in(line);
    unsigned long start = 0;
    char dash = 0;
    unsigned long end = 0;
    std::string perms;
    in >> std::hex >> start >> dash >> end >> perms;
    if (start <= want && want < end) return perms;
  }
  return "";
}

void check_fresh_altstack(void* stack, const char* who) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  stack_t st = current_altstack();
  std::string prefix = std::string(who) + ": ";
  check(stack != nullptr, (prefix + "an alternate stack was made").c_str());
  check(st.ss_sp == stack && st.ss_size == so::imp::SIGSTKSZ_BYTES && (st.ss_flags & SS_DISABLE) == 0,
        (prefix + "the alternate stack is installed").c_str());
  check(protection_of(static_cast<char*>(stack) - page) == "---p" &&
            protection_of(static_cast<char*>(stack) - 1) == "---p",
        (prefix + "the page below the alternate stack is inaccessible").c_str());
  check(protection_of(stack) == "rw-p" &&
            protection_of(static_cast<char*>(stack) + so::imp::SIGSTKSZ_BYTES - 1) == "rw-p",
        (prefix + "the alternate stack is writable").c_str());
}

void check_released(void* stack, const char* who) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  std::string prefix = std::string(who) + ": ";
  check((current_altstack().ss_flags & SS_DISABLE) != 0, (prefix + "the alternate stack is disabled").c_str());
  check(!mapped(static_cast<char*>(stack) - page, page + so::imp::SIGSTKSZ_BYTES),
        (prefix + "the alternate stack is unmapped").c_str());
}

int lifecycle() {
  check(!so::Handler().data(), "no alternate stack before the handler is installed");
  start_up();
  void* main_stack = so::imp::MAIN_ALTSTACK.load();
  check_fresh_altstack(main_stack, "main");

  std::thread([] {
    check((current_altstack().ss_flags & SS_DISABLE) != 0, "a new thread starts without an alternate stack");
    check(so::Handler::null().data() == nullptr, "a null handler owns nothing");
    void* stack = nullptr;
    {
      so::Handler handler;
      stack = handler.data();
      check_fresh_altstack(stack, "thread");
      so::Handler moved = std::move(handler);
      check(moved.data() == stack && handler.data() == nullptr, "a moved handler hands over its stack");
    }
    check_released(stack, "thread");
  }).join();

  check_fresh_altstack(main_stack, "main after the thread");
  so::imp::cleanup();
  check(so::imp::MAIN_ALTSTACK.load() == nullptr, "cleanup forgets the main alternate stack");
  check_released(main_stack, "main");
  so::imp::cleanup();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "main") {
    start_up();
    return static_cast<int>(recurse(0));
  }
  if (mode == "thread") {
    start_up();
    unsigned result = 0;
    std::thread([&result] {
      so::Handler handler;
      thread_info::set(guard::current(), nusk::thread::Thread(vesh::None));
      result = recurse(0);
    }).join();
    return static_cast<int>(result);
  }
  if (mode == "named_thread") {
    start_up();
    auto h = nusk::thread::Builder().name(pilv::String::from("worker")).spawn([] { return recurse(0); }).unwrap();
    return static_cast<int>(std::move(h).join().unwrap());
  }
  if (mode == "null") {
    start_up();
    write_null();
    return 0;
  }
  if (mode == "sigbus") {
    start_up();
    FILE* file = std::tmpfile();
    check(file != nullptr, "tmpfile");
    void* p = mmap(nullptr, static_cast<size_t>(sysconf(_SC_PAGESIZE)), PROT_READ, MAP_SHARED, fileno(file), 0);
    check(p != MAP_FAILED, "mmap");
    return *static_cast<volatile char*>(p);
  }
  if (mode == "own_handler") {
    signal(SIGSEGV, own_segv_handler);
    start_up();
    struct sigaction action {};
    sigaction(SIGSEGV, nullptr, &action);
    check(action.sa_handler == own_segv_handler, "the program's SIGSEGV handler stays");
    check(installed_by_library(SIGBUS), "SIGBUS is handled by the library");
    write_null();
    return 0;
  }
  if (mode == "own_altstack") {
    static char own[65536];
    stack_t st{};
    st.ss_sp = own;
    st.ss_size = sizeof own;
    check(sigaltstack(&st, nullptr) == 0, "sigaltstack");
    start_up();
    check(current_altstack().ss_sp == own, "the program's alternate stack stays");
    check(so::imp::MAIN_ALTSTACK.load() == nullptr, "no main alternate stack is made");
    return static_cast<int>(recurse(0));
  }
  if (mode == "all_own") {
    signal(SIGSEGV, own_segv_handler);
    signal(SIGBUS, SIG_IGN);
    start_up();
    check(!installed_by_library(SIGSEGV) && !installed_by_library(SIGBUS), "no signal is taken over");
    check(so::imp::MAIN_ALTSTACK.load() == nullptr, "no main alternate stack is made");
    check((current_altstack().ss_flags & SS_DISABLE) != 0, "no alternate stack is installed");
    std::thread([] { check(so::Handler().data() == nullptr, "threads need no alternate stack"); }).join();
    return 0;
  }
  if (mode == "lifecycle") return lifecycle();
  std::fprintf(stderr, "unknown mode '%s'\n", mode.c_str());
  return 2;
}
