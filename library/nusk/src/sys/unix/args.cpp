// The argument vector, captured at load time.

#include "nusk/sys/unix/args.hpp"

#include "nusk/sys_common/mutex.hpp"
#include "vesh/primitives.hpp"

namespace nusk::sys::unix::args {

namespace imp {

// Guards both; taken only around the few stores and copies below.
constinit sys_common::mutex::StaticMutex LOCK;
constinit vesh::isize ARGC = 0;
constinit const char* const* ARGV = nullptr;

void really_init(int argc, char** argv, char**) {
  sys_common::mutex::StaticMutexGuard guard = LOCK.lock();
  ARGC = argc;
  ARGV = argv;
}

// The GNU C library passes (argc, argv, envp) to the functions of a shared
// object's .init_array, an extension beyond the ELF standard. The priority
// puts it before the library's own C++ initialisers. Not const: the
// compiler's own entries of the section (a sanitizer's constructor) are
// writable, and one section cannot be both.
[[gnu::section(".init_array.00099"), gnu::used]] void (*ARGV_INIT_ARRAY)(int, char**, char**) = really_init;

}  // namespace imp

void init(int, char**) {}

void cleanup() {
  sys_common::mutex::StaticMutexGuard guard = imp::LOCK.lock();
  imp::ARGC = 0;
  imp::ARGV = nullptr;
}

pilv::Vec<ffi::OsString> args() {
  sys_common::mutex::StaticMutexGuard guard = imp::LOCK.lock();
  vesh::usize count = imp::ARGC < 0 ? 0 : static_cast<vesh::usize>(imp::ARGC);
  pilv::Vec<ffi::OsString> out = pilv::Vec<ffi::OsString>::with_capacity(count);
  for (vesh::usize i = 0; i < count; ++i) {
    const char* arg = imp::ARGV[i];
    if (arg == nullptr) break;
    out.push(ffi::OsString(ffi::OsStr(arg)));
  }
  return out;
}

}  // namespace nusk::sys::unix::args
