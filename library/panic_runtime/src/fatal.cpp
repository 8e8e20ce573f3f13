#include "fatal.hpp"

#include "nusk/sys_common/util.hpp"
#include "vesh/fmt/arguments.hpp"
#include "vesh/str.hpp"

#include <cstdlib>
#include <unistd.h>

namespace panic_runtime::detail {

namespace {

// Every error is ignored: there is nobody left to tell.
void write_stderr(const char* text) {
  vesh::usize left = __builtin_strlen(text);
  while (left > 0) {
    ssize_t n = ::write(2, text, left);
    if (n <= 0) return;
    text += n;
    left -= static_cast<vesh::usize>(n);
  }
}

}  // namespace

void fatal_runtime_error(const char* message) {
  const vesh::str pieces[] = {vesh::str(message)};
  nusk::sys_common::util::abort(vesh::fmt::Arguments::new_const(pieces));
}

// Exception objects need word alignment, which malloc always gives.
void* alloc(vesh::usize size, vesh::usize) { return std::malloc(size); }

void dealloc(void* ptr, vesh::usize, vesh::usize) { std::free(ptr); }

void handle_alloc_error(vesh::usize size, vesh::usize) {
  char digits[24];
  char* p = digits + sizeof digits;
  *--p = '\0';
  do {
    *--p = static_cast<char>('0' + size % 10);
    size /= 10;
  } while (size != 0);
  write_stderr("memory allocation of ");
  write_stderr(p);
  write_stderr(" bytes failed");
  std::abort();
}

}  // namespace panic_runtime::detail
