// The system's message text for an error number, process facts, and the C
// library's exit.

#include "nusk/sys/unix/os.hpp"

#include <dlfcn.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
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

usize page_size() { return static_cast<usize>(::sysconf(_SC_PAGESIZE)); }

vesh::u32 getpid() { return static_cast<vesh::u32>(::getpid()); }

vesh::u32 getppid() { return static_cast<vesh::u32>(::getppid()); }

namespace {

using GnuGetLibcVersion = const char* (*)();

// The address of gnu_get_libc_version, 0 when the C library lacks it, and
// NOT_LOOKED_UP (no function lives at address 1) until the first call.
// Racing first calls each look it up and store the same address.
constexpr usize NOT_LOOKED_UP = 1;
constinit std::atomic<usize> GNU_GET_LIBC_VERSION{NOT_LOOKED_UP};

// A number of decimal digits only.
vesh::Option<usize> parse_number(vesh::str s) {
  if (s.is_empty()) return vesh::None;
  usize n = 0;
  for (u8 b : s.as_bytes()) {
    if (b < '0' || b > '9') return vesh::None;
    if (__builtin_mul_overflow(n, usize{10}, &n) || __builtin_add_overflow(n, static_cast<usize>(b - '0'), &n))
      return vesh::None;
  }
  return n;
}

}  // namespace

vesh::Option<std::pair<usize, usize>> glibc_version() {
  usize f = GNU_GET_LIBC_VERSION.load(std::memory_order_relaxed);
  if (f == NOT_LOOKED_UP) {
    f = reinterpret_cast<usize>(::dlsym(RTLD_DEFAULT, "gnu_get_libc_version"));
    GNU_GET_LIBC_VERSION.store(f, std::memory_order_relaxed);
  }
  if (f == 0) return vesh::None;
  const char* text = reinterpret_cast<GnuGetLibcVersion>(f)();
  auto version = vesh::str_::from_utf8(vesh::Slice<const u8>(reinterpret_cast<const u8*>(text), ::strlen(text)));
  if (version.is_err()) return vesh::None;
  auto parts = version.value_unchecked().split('.');
  vesh::Option<vesh::str> major = parts.next();
  vesh::Option<vesh::str> minor = parts.next();
  if (major.is_none() || minor.is_none()) return vesh::None;
  vesh::Option<usize> a = parse_number(*major);
  vesh::Option<usize> b = parse_number(*minor);
  if (a.is_none() || b.is_none()) return vesh::None;
  return std::pair<usize, usize>(*a, *b);
}

void exit(vesh::i32 code) { std::exit(code); }

}  // namespace nusk::sys::unix::os
