// The shared write loops and the formatted-write adaptor.

#include "nusk/io/write.hpp"

#include "nusk/io/detail/checked_count.hpp"
#include "nusk/io/io_slice.hpp"
#include "vesh/fmt/write.hpp"

namespace nusk::io::detail {

namespace {

Error write_zero() { return Error(ErrorKind::WriteZero, "failed to write whole buffer"); }

// A text sink over a writer that keeps the writer's own error, since the
// formatting engine can only report that some write failed.
struct Adaptor {
  WriteRef inner;
  vesh::Option<Error> error;

  // Goes through write_all, so a piece of text is either written whole or fails with an error that
  // default_write_fmt can later return.
  vesh::fmt::Result write_str(vesh::str s) {
    Result<void> r = inner.write_all(vesh::Slice<const u8>(s.as_ptr(), s.len()));
    if (r.is_ok()) return vesh::Ok();
    error = vesh::Option<Error>(std::move(r).error_unchecked());
    return vesh::Err(vesh::fmt::Error{});
  }
};

}  // namespace

// An empty buffer succeeds without calling the writer. On an error, bytes accepted by earlier
// rounds stay written and their count is not reported.
Result<void> default_write_all(WriteRef w, vesh::Slice<const u8> buf) {
  while (!buf.is_empty()) {
    Result<usize> n = w.write(buf);
    if (n.is_ok()) {
      // A zero count would leave the buffer unchanged and the loop could spin forever.
      if (n.value_unchecked() == 0) return vesh::Err(write_zero());
      // With 10 bytes left and a count of 4, the next round offers the last 6. An interrupted
      // write skips this and offers the same bytes again.
      buf = buf.range_from(checked_write(n.value_unchecked(), buf.len()));
    } else if (n.error_unchecked().kind() != ErrorKind::Interrupted) {
      return vesh::Err(std::move(n).error_unchecked());
    }
  }
  return vesh::Ok();
}

Result<void> default_write_all_vectored(WriteRef w, vesh::Slice<IoSlice> bufs) {
  // The loop tests for remaining slices, not bytes, so empty ones must go first, or a count of 0
  // for them would become WriteZero.
  bufs = IoSlice::advance(bufs, 0);
  while (!bufs.is_empty()) {
    Result<usize> n = w.write_vectored(bufs);
    if (n.is_ok()) {
      if (n.value_unchecked() == 0) return vesh::Err(write_zero());
      bufs = IoSlice::advance(bufs, n.value_unchecked());
    } else if (n.error_unchecked().kind() != ErrorKind::Interrupted) {
      return vesh::Err(std::move(n).error_unchecked());
    }
  }
  return vesh::Ok();
}

Result<void> default_write_fmt(WriteRef w, const vesh::fmt::Arguments& args) {
  Adaptor output{w, vesh::None};
  if (vesh::fmt::write(vesh::fmt::WriteRef(output), args).is_ok()) return vesh::Ok();
  if (output.error.is_some()) return vesh::Err(std::move(output.error).unwrap());
  // No stored error means every write to the sink succeeded, so the failure came from the
  // formatting itself.
  return vesh::Err(Error(ErrorKind::Other, "formatter error"));
}

}  // namespace nusk::io::detail
