// Random bytes through getrandom, with /dev/urandom as the fallback.

#include "nusk/sys/unix/rand.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "nusk/io/error.hpp"
#include "nusk/sys/unix/cvt.hpp"
#include "nusk/sys/unix/os.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/panicking/panic_format.hpp"

namespace nusk::sys::unix::rand {

using vesh::isize;
using vesh::u8;
using vesh::usize;

namespace {

using namespace vesh::literals;

// Set when the kernel lacks the call or a sandbox forbids it: asking again
// would fail the same way.
constinit std::atomic<bool> GETRANDOM_UNAVAILABLE{false};

isize getrandom_syscall(u8* buffer, usize len, unsigned flags) {
  return ::syscall(SYS_getrandom, buffer, len, flags);
}

// Closes the descriptor however the reading ends, a panic included.
struct OwnedFd {
  int fd;
  ~OwnedFd() { ::close(fd); }
};

void read_urandom(vesh::Slice<u8> buffer, const char* path) {
  int fd = cvt_r([path] { return ::open(path, O_RDONLY | O_CLOEXEC); }).expect("failed to open /dev/urandom");
  OwnedFd owned{fd};
  u8* p = buffer.as_ptr();
  usize left = buffer.len();
  while (left > 0) {
    io::Result<isize> n = cvt(::read(owned.fd, p, left));
    if (n.is_err()) {
      if (n.error_unchecked().kind() == io::ErrorKind::Interrupted) continue;
      std::move(n).expect("failed to read /dev/urandom");
    }
    isize got = n.value_unchecked();
    if (got == 0) {
      io::Result<isize> eof = vesh::Err(io::Error(io::ErrorKind::UnexpectedEof, "failed to fill whole buffer"));
      std::move(eof).expect("failed to read /dev/urandom");
    }
    p += got;
    left -= static_cast<usize>(got);
  }
}

// Fills `buffer` through getrandom; false when the request must fall back.
bool fill_with_getrandom(vesh::Slice<u8> buffer, const detail::Source& source) {
  usize filled = 0;
  while (filled < buffer.len()) {
    usize left = buffer.len() - filled;
    isize n = source.getrandom(buffer.as_ptr() + filled, left, GRND_NONBLOCK);
    if (n == -1) {
      int err = os::errno_();
      if (err == EINTR) continue;
      if (err == ENOSYS || err == EPERM) {
        source.unavailable->store(true, std::memory_order_relaxed);
        return false;
      }
      // The pool is not initialised yet; the file does not wait for it.
      if (err == EAGAIN) return false;
      vesh::panicking::panic("unexpected getrandom error: {}"_f, err);
    }
    if (VORN_UNLIKELY(n < 0 || static_cast<usize>(n) > left))
      vesh::panicking::panic("getrandom returned {} for a request of {} bytes"_f, n, left);
    // A call that fills nothing (a sandbox that answers every call with 0)
    // would loop for ever.
    if (n == 0) return false;
    filled += static_cast<usize>(n);
  }
  return true;
}

}  // namespace

namespace detail {

void fill_bytes_from(vesh::Slice<u8> buffer, const Source& source) {
  if (!source.unavailable->load(std::memory_order_relaxed) && fill_with_getrandom(buffer, source)) return;
  read_urandom(buffer, source.urandom_path);
}

}  // namespace detail

void fill_bytes(vesh::Slice<u8> buffer) {
  static constexpr detail::Source SYSTEM{&getrandom_syscall, "/dev/urandom", &GETRANDOM_UNAVAILABLE};
  detail::fill_bytes_from(buffer, SYSTEM);
}

std::pair<vesh::u64, vesh::u64> hashmap_random_keys() {
  u8 bytes[16];
  fill_bytes(vesh::Slice<u8>(bytes));
  vesh::u64 k0 = 0, k1 = 0;
  for (int i = 7; i >= 0; --i) {
    k0 = (k0 << 8) | bytes[i];
    k1 = (k1 << 8) | bytes[8 + i];
  }
  return {k0, k1};
}

}  // namespace nusk::sys::unix::rand
