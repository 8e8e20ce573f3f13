// The slow paths of BufWriter: flushing and the writes that skip the buffer.

#include "nusk/io/buf_writer.hpp"

#include <string.h>

#include "nusk/io/detail/checked_count.hpp"

namespace nusk::io::detail {

namespace {

// Removes the bytes already written from the front of the buffer on every
// way out of a flush, unwinding included, so a failed or interrupted flush
// never writes the same bytes twice and never loses the rest.
class BufGuard {
 public:
  explicit BufGuard(pilv::Vec<u8> &buf) : buf_(buf) {}
  BufGuard(const BufGuard &) = delete;
  ~BufGuard() {
    if (written_ == 0) return;
    usize rest = buf_.len() - written_;
    if (rest != 0) ::memmove(buf_.as_mut_ptr(), buf_.as_ptr() + written_, rest);
    buf_.set_len(rest);
  }

  vesh::Slice<const u8> remaining() const { return buf_.as_slice().range_from(written_); }
  void consume(usize n) { written_ += n; }
  bool done() const { return written_ >= buf_.len(); }

 private:
  pilv::Vec<u8> &buf_;
  usize written_ = 0;
};

}  // namespace

Result<void> BufWriterCore::flush_buf(WriteRef inner) {
  BufGuard guard(buf);
  while (!guard.done()) {
    panicked = true;
    vesh::Slice<const u8> rest = guard.remaining();
    Result<usize> r = checked_write(inner.write(rest), rest.len());
    panicked = false;
    if (r.is_ok()) {
      if (r.value_unchecked() == 0) return vesh::Err(Error(ErrorKind::WriteZero, "failed to write the buffered data"));
      guard.consume(r.value_unchecked());
    } else if (r.error_unchecked().kind() != ErrorKind::Interrupted) {
      return vesh::Err(std::move(r).error_unchecked());
    }
  }
  return vesh::Ok();
}

Result<usize> BufWriterCore::write_cold(WriteRef inner, vesh::Slice<const u8> bytes) {
  if (buf.len() + bytes.len() > capacity) VORN_TRY(flush_buf(inner));
  if (bytes.len() >= capacity) {
    panicked = true;
    Result<usize> r = checked_write(inner.write(bytes), bytes.len());
    panicked = false;
    return r;
  }
  append(bytes);
  return vesh::Ok(bytes.len());
}

Result<void> BufWriterCore::write_all_cold(WriteRef inner, vesh::Slice<const u8> bytes) {
  if (buf.len() + bytes.len() > capacity) VORN_TRY(flush_buf(inner));
  if (bytes.len() >= capacity) {
    panicked = true;
    Result<void> r = inner.write_all(bytes);
    panicked = false;
    return r;
  }
  append(bytes);
  return vesh::Ok();
}

Result<usize> BufWriterCore::write_vectored(WriteRef inner, vesh::Slice<const IoSlice> bufs) {
  usize total = 0;
  for (const IoSlice &b : bufs) total += b.len();
  if (buf.len() + total > capacity) VORN_TRY(flush_buf(inner));
  if (total >= capacity) {
    panicked = true;
    Result<usize> r = checked_write(inner.write_vectored(bufs), total);
    panicked = false;
    return r;
  }
  for (const IoSlice &b : bufs) buf.extend_from_slice(b.as_slice());
  return vesh::Ok(total);
}

}  // namespace nusk::io::detail
