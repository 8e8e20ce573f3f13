// Runs one scenario in a fresh process and exits 0 when it holds:
//
//   thread_process_test ids                 the first Thread::new gets id 1, the next 2, ...
//   thread_process_test min_stack N         min_stack() is N, also after the variable changes

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "nusk/sys_common/thread.hpp"
#include "nusk/thread.hpp"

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

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "ids") == 0) {
    ids();
  } else if (argc >= 3 && std::strcmp(argv[1], "min_stack") == 0) {
    min_stack(argv[2]);
  } else {
    std::fprintf(stderr, "usage: %s ids | min_stack N\n", argv[0]);
    return 2;
  }
  return failures == 0 ? 0 : 1;
}
