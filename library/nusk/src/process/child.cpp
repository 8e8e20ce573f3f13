// Collecting a child's output, and the debug form of what was collected.

#include "nusk/process/child.hpp"

#include "nusk/sys/unix/pipe.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/str_/converts.hpp"

namespace nusk::process {

// Drains the child's piped output to the end, then waits for its exit and bundles the status with
// both byte buffers, which the debug form below prints. The order matters: closing stdin first
// gives a child that reads its input to the end the end-of-file it needs, and reading before
// wait() lets a child blocked on a full pipe carry on and exit.
io::Result<Output> Child::wait_with_output() && {
  stdin = vesh::None;
  pilv::Vec<vesh::u8> out;
  pilv::Vec<vesh::u8> err;
  if (stdout.is_some() && stderr.is_some()) {
    // One call takes both pipes, since reading one to its end first could deadlock with a child
    // blocked on the other.
    sys::unix::pipe::read2(std::move(*stdout).into_inner(), out, std::move(*stderr).into_inner(), err).unwrap();
  } else if (stdout.is_some()) {
    stdout->read_to_end(out).unwrap();
  } else if (stderr.is_some()) {
    stderr->read_to_end(err).unwrap();
  }
  stdout = vesh::None;
  stderr = vesh::None;
  ExitStatus status = VORN_TRY(wait());
  return vesh::Ok(Output{status, std::move(out), std::move(err)});
}

namespace {

// Text when the bytes are UTF-8, the list of bytes otherwise.
struct Stream {
  const pilv::Vec<vesh::u8>& bytes;
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const {
    auto text = vesh::str_::from_utf8(bytes.as_slice());
    if (text.is_ok()) return vesh::fmt::Debug<vesh::str>::fmt(text.value_unchecked(), f);
    return vesh::fmt::Debug<vesh::Slice<const vesh::u8>>::fmt(bytes.as_slice(), f);
  }
};

}  // namespace

vesh::fmt::Result Output::debug(vesh::fmt::Formatter& f) const {
  return f.debug_struct("Output")
      .field("status", status)
      .field("stdout", Stream{stdout})
      .field("stderr", Stream{stderr})
      .finish();
}

}  // namespace nusk::process
