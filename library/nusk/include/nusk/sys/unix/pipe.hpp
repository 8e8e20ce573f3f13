// `AnonPipe`: one end of an anonymous pipe, the link between a parent and
// a child's standard streams, and `read2`, which drains two pipes at once.
//
//   using namespace nusk::sys::unix::pipe;
//   auto [reader, writer] = VORN_TRY(anon_pipe());   // pipe2(O_CLOEXEC): read end first
//   VORN_TRY(writer.write(bytes));
//   pilv::Vec<vesh::u8> out, err;
//   VORN_TRY(read2(std::move(child_out), out, std::move(child_err), err));
//
// Both ends are close-on-exec from the start, so a pipe never leaks into a
// child started by another thread at the same moment; a child sees an end
// only through an explicit dup2 onto 0, 1 or 2. Transfers are those of
// FileDesc: one system call each, not retried.
//
// `read2` reads both pipes to their ends, each into its own vector, taking
// from whichever has data (poll), so a child that fills one pipe while the
// parent waits on the other never stalls. It closes both pipes in every
// case.
#pragma once

#include <utility>

#include "nusk/io/error.hpp"
#include "nusk/io/initializer.hpp"
#include "nusk/io/io_slice.hpp"
#include "nusk/sys/unix/fd.hpp"
#include "pilv/vec.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"

namespace nusk::sys::unix::pipe {

using vesh::u8;
using vesh::usize;

class AnonPipe {
 public:
  explicit AnonPipe(fd::FileDesc fd) : fd_(std::move(fd)) {}

  io::Result<usize> read(vesh::Slice<u8> buf) const { return fd_.read(buf); }
  io::Result<usize> read_vectored(vesh::Slice<io::IoSliceMut> bufs) const { return fd_.read_vectored(bufs); }
  io::Result<usize> read_to_end(pilv::Vec<u8>& buf) const { return fd_.read_to_end(buf); }
  io::Result<usize> write(vesh::Slice<const u8> buf) const { return fd_.write(buf); }
  io::Result<usize> write_vectored(vesh::Slice<const io::IoSlice> bufs) const { return fd_.write_vectored(bufs); }
  io::Initializer initializer() const { return io::Initializer::nop(); }

  const fd::FileDesc& fd() const& { return fd_; }
  const fd::FileDesc& fd() && = delete;
  fd::FileDesc into_fd() && { return std::move(fd_); }

  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return fd_.debug(f); }

 private:
  fd::FileDesc fd_;
};

// A new pipe as (read end, write end).
VORN_EXPORT io::Result<std::pair<AnonPipe, AnonPipe>> anon_pipe();

// Reads `p1` into `v1` and `p2` into `v2`, each to its end. An error of
// either read stops both; what arrived until then stays in the vectors.
VORN_EXPORT io::Result<void> read2(AnonPipe p1, pilv::Vec<u8>& v1, AnonPipe p2, pilv::Vec<u8>& v2);

}  // namespace nusk::sys::unix::pipe
