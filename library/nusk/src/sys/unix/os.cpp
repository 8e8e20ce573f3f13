// The system's message text for an error number, and the C library's exit.

#include "nusk/sys/unix/os.hpp"

#include <string.h>

#include <cstdlib>

#include "pilv/string.hpp"
#include "vesh/panicking.hpp"
#include "vesh/result.hpp"
#include "vesh/slice.hpp"
#include "vesh/str.hpp"

// The POSIX strerror_r. With _GNU_SOURCE, which C++ compilers define,
// <string.h> declares only the GNU form, which may return a static string
// instead of filling the buffer.
extern "C" int __xpg_strerror_r(int errnum, char* buf, size_t buflen);

namespace nusk::sys::unix::os {

using vesh::u8;
using vesh::usize;

pilv::String error_string(vesh::i32 errno_value) {
  char buf[128];
  if (__xpg_strerror_r(errno_value, buf, sizeof buf) < 0) vesh::panicking::panic("strerror_r failure");
  usize len = ::strnlen(buf, sizeof buf);
  return pilv::String(vesh::str_::from_utf8(vesh::Slice<const u8>(reinterpret_cast<const u8*>(buf), len)).unwrap());
}

void exit(vesh::i32 code) { std::exit(code); }

}  // namespace nusk::sys::unix::os
