// Anonymous pipes and the two-pipe reader.

#include "nusk/sys/unix/pipe.hpp"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "nusk/sys/unix/cvt.hpp"

namespace nusk::sys::unix::pipe {

io::Result<std::pair<AnonPipe, AnonPipe>> anon_pipe() {
  int fds[2];
  VORN_TRY(cvt(::pipe2(fds, O_CLOEXEC)));
  return vesh::Ok(std::pair<AnonPipe, AnonPipe>(AnonPipe(fd::FileDesc(fds[0])), AnonPipe(fd::FileDesc(fds[1]))));
}

namespace {

// Reads what `p` holds now into `v`: true at the end of the pipe, false
// when it is empty but still open.
io::Result<bool> read_available(const AnonPipe& p, pilv::Vec<u8>& v) {
  io::Result<usize> n = p.read_to_end(v);
  if (n.is_ok()) return vesh::Ok(true);
  if (n.error_unchecked().raw_os_error() == vesh::Option<vesh::i32>(EAGAIN)) return vesh::Ok(false);
  return vesh::Err(std::move(n).error_unchecked());
}

// Once one pipe has ended, the other is read to its end with plain blocking
// reads, without poll.
io::Result<void> finish(const AnonPipe& p, pilv::Vec<u8>& v) {
  VORN_TRY(p.fd().set_nonblocking(false));
  VORN_TRY(p.read_to_end(v));
  return vesh::Ok();
}

}  // namespace

io::Result<void> read2(AnonPipe p1, pilv::Vec<u8>& v1, AnonPipe p2, pilv::Vec<u8>& v2) {
  VORN_TRY(p1.fd().set_nonblocking(true));
  VORN_TRY(p2.fd().set_nonblocking(true));
  ::pollfd fds[2] = {{p1.fd().raw(), POLLIN, 0}, {p2.fd().raw(), POLLIN, 0}};
  for (;;) {
    VORN_TRY(cvt_r([&] { return ::poll(fds, 2, -1); }));
    if (fds[0].revents != 0 && VORN_TRY(read_available(p1, v1))) return finish(p2, v2);
    if (fds[1].revents != 0 && VORN_TRY(read_available(p2, v2))) return finish(p1, v1);
  }
}

}  // namespace nusk::sys::unix::pipe
