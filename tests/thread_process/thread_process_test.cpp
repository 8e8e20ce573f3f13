// Runs one scenario in a fresh process and exits 0 when it holds:
//
//   thread_process_test ids                 the first Thread::new gets id 1, the next 2, ...
//   thread_process_test min_stack N         min_stack() is N, also after the variable changes
//   thread_process_test key_zero_twice      two fresh pthread keys of 0 end the process
//   thread_process_test stack_rounding      a stack size refused as not page-aligned is rounded up
//   thread_process_test overflow_in_spawned_thread
//                                           a spawned thread's stack overflow is reported
//   thread_process_test spawn_failure       spawn panics with the system's error (run with a
//                                           VORN_MIN_STACK no thread can have)

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <pthread.h>
#include <cerrno>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

#include "nusk/sys/unix/stack_overflow.hpp"
#include "nusk/sys/unix/thread.hpp"
#include "nusk/sys_common/thread.hpp"
#include "nusk/sys_common/thread_local_key.hpp"
#include "nusk/thread.hpp"

// While set, every pthread key this program creates is key 0: a C library
// that hands out key 0 twice in a row, which no real one does.
bool keys_are_zero = false;

extern "C" int pthread_key_create(pthread_key_t* key, void (*dtor)(void*)) {
  if (keys_are_zero) {
    *key = 0;
    return 0;
  }
  using Create = int (*)(pthread_key_t*, void (*)(void*));
  static Create real = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_key_create"));
  return real(key, dtor);
}

// While set, stack sizes that are not a whole number of pages are refused,
// as some C libraries do; every size asked for is recorded.
bool whole_pages_only = false;
std::vector<size_t> stack_sizes_asked;

extern "C" int pthread_attr_setstacksize(pthread_attr_t* attr, size_t size) {
  using Set = int (*)(pthread_attr_t*, size_t);
  static Set real = reinterpret_cast<Set>(::dlsym(RTLD_NEXT, "pthread_attr_setstacksize"));
  if (whole_pages_only) {
    stack_sizes_asked.push_back(size);
    if (size % static_cast<size_t>(::sysconf(_SC_PAGESIZE)) != 0) return EINVAL;
  }
  return real(attr, size);
}

namespace {

int failures = 0;

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "failed: %s\n", what);
    ++failures;
  }
}

void ids() {
  nusk::thread::Thread first{vesh::Some(pilv::String::from("main"))};
  nusk::thread::Thread second{vesh::None};
  check(first.id().as_u64() == 1, "first id is 1");
  check(second.id().as_u64() == 2, "second id is 2");
  // The main thread was never recorded here, so it is a foreign thread.
  vesh::u64 main_id = nusk::thread::current().id().as_u64();
  check(main_id == 3, "current() on an unrecorded main thread gets the next id");
  check(nusk::thread::current().id().as_u64() == main_id, "and keeps it");
  auto h = nusk::thread::spawn([] { return nusk::thread::current().id().as_u64(); });
  check(std::move(h).join().unwrap() == 4, "a spawned thread gets the next id");
}

void min_stack(const char* expected_text) {
  vesh::usize expected = std::strtoull(expected_text, nullptr, 10);
  check(nusk::sys_common::thread::min_stack() == expected, "min_stack() answers the expected size");
  ::setenv("VORN_MIN_STACK", "12345", 1);
  check(nusk::sys_common::thread::min_stack() == expected, "min_stack() reads the variable once");
}

// How a child process running `body` ended, and what it wrote on stderr.
struct Ending {
  int status;
  std::string err;
};

template <class F>
Ending in_child(F body) {
  int out[2];
  check(::pipe(out) == 0, "pipe");
  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], 2);
    body();
    ::_exit(0);
  }
  ::close(out[1]);
  Ending e{0, ""};
  char buf[256];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) e.err.append(buf, static_cast<size_t>(n));
  ::waitpid(child, &e.status, 0);
  return e;
}

bool aborted(const Ending& e) { return WIFSIGNALED(e.status) && WTERMSIG(e.status) == SIGABRT; }

void key_zero_twice() {
  Ending e = in_child([] {
    keys_are_zero = true;
    nusk::sys_common::thread_local_key::StaticKey key{nullptr};
    (void)key.key();
  });
  check(aborted(e), "the process dies by SIGABRT");
  check(e.err == "fatal runtime error: assertion failed: key != 0\n", "with exactly the fatal-error line");
}

__attribute__((noinline)) unsigned recurse(unsigned depth) {
  volatile char frame[256];
  frame[0] = static_cast<char>(depth);
  if (depth == ~0u) return frame[0];
  return recurse(depth + 1) + frame[0];
}

void overflow_in_spawned_thread() {
  Ending e = in_child([] {
    nusk::sys::unix::stack_overflow::imp::init();
    (void)std::move(nusk::thread::spawn([] { return recurse(0); })).join();
  });
  check(aborted(e), "the process dies by SIGABRT");
  check(e.err == "\nthread '<unknown>' has overflowed its stack\nfatal runtime error: stack overflow\n",
        "after the overflow report");
}

void stack_rounding() {
  size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  size_t asked = 64 * page + 1;
  whole_pages_only = true;
  bool ran = false;
  auto t = nusk::sys::unix::thread::Thread::new_(asked, pilv::FnOnceBox::new_([&ran] { ran = true; }));
  whole_pages_only = false;
  check(t.is_ok(), "the thread starts");
  if (t.is_ok()) std::move(t).unwrap().join();
  check(ran, "and runs its closure");
  check(stack_sizes_asked == std::vector<size_t>{asked, 65 * page}, "the second request is rounded up to a page");
}

void spawn_failure() {
  Ending e = in_child([] { (void)nusk::thread::spawn([] {}); });
  check(WIFSIGNALED(e.status), "the panic ends the process");
  check(e.err.find("panicked at 'failed to spawn thread: Os { code: 11, kind: WouldBlock, message: "
                   "\"Resource temporarily unavailable\" }'") != std::string::npos,
        "with the Debug form of the error");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "ids") == 0) {
    ids();
  } else if (argc >= 2 && std::strcmp(argv[1], "stack_rounding") == 0) {
    stack_rounding();
  } else if (argc >= 2 && std::strcmp(argv[1], "overflow_in_spawned_thread") == 0) {
    overflow_in_spawned_thread();
  } else if (argc >= 2 && std::strcmp(argv[1], "spawn_failure") == 0) {
    spawn_failure();
  } else if (argc >= 2 && std::strcmp(argv[1], "key_zero_twice") == 0) {
    key_zero_twice();
  } else if (argc >= 3 && std::strcmp(argv[1], "min_stack") == 0) {
    min_stack(argv[2]);
  } else {
    std::fprintf(stderr,
                 "usage: %s ids | min_stack N | key_zero_twice | stack_rounding | overflow_in_spawned_thread | "
                 "spawn_failure\n",
                 argv[0]);
    return 2;
  }
  return failures == 0 ? 0 : 1;
}
