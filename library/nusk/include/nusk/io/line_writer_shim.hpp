// `LineWriterShim<W>`: the line rules of LineWriter, applied to a borrowed
// BufWriter<W> for the length of one write.
//
//   nusk::io::LineWriterShim<W>(buffered).write_all(bytes);   // what
//   LineWriter does
//
// Every complete line of a write goes to the inner writer at once, in one
// call for all of them; text behind the last newline stays buffered. A
// buffer that ends in a newline (left behind by a failed write) is pushed
// out before more text is buffered behind it. Errors of the inner writer
// are returned without buffering any of the new input, so a count returned
// always says exactly what was taken.
#pragma once

#include <string.h>

#include "nusk/io/buf_writer.hpp"
#include "nusk/io/error.hpp"
#include "nusk/io/io_slice.hpp"
#include "nusk/io/write.hpp"
#include "vesh/config.hpp"
#include "vesh/slice.hpp"

namespace nusk::io {

namespace detail {
// Most pieces of a formatted line are a few bytes: a loop beats the call.
inline bool has_newline(vesh::Slice<const u8> bytes) {
  if (bytes.len() > 16) return ::memchr(bytes.as_ptr(), '\n', bytes.len()) != nullptr;
  for (u8 b : bytes)
    if (b == '\n') return true;
  return false;
}
VORN_EXPORT Result<usize> line_write(BufWriterCore &core, WriteRef inner, vesh::Slice<const u8> bytes);
VORN_EXPORT Result<usize> line_write_vectored(BufWriterCore &core, WriteRef inner, vesh::Slice<const IoSlice> bufs);
VORN_EXPORT Result<void> line_write_all(BufWriterCore &core, WriteRef inner, vesh::Slice<const u8> bytes);
}  // namespace detail

template <class W>
  requires Writable<std::remove_reference_t<W>>
class LineWriterShim : public Write<LineWriterShim<W>> {
 public:
  explicit LineWriterShim(BufWriter<W> &buffer) : buffer_(buffer) {}

  Result<usize> write(vesh::ByteSlice bytes) {
    return detail::line_write(buffer_.core_, WriteRef(buffer_.get_mut()), bytes);
  }
  Result<usize> write_vectored(vesh::Slice<const IoSlice> bufs) {
    return detail::line_write_vectored(buffer_.core_, WriteRef(buffer_.get_mut()), bufs);
  }
  bool is_write_vectored() const { return buffer_.is_write_vectored(); }
  Result<void> write_all(vesh::ByteSlice bytes) {
    // Text without a newline that fits behind buffered text without one is
    // only appended; the rules below come to the same in that case.
    detail::BufWriterCore &core = buffer_.core_;
    if (core.fits(bytes.len()) && (core.buf.is_empty() || core.buf.as_slice().end()[-1] != '\n') &&
        !detail::has_newline(bytes)) [[likely]] {
      core.append(bytes);
      return vesh::Ok();
    }
    return detail::line_write_all(core, WriteRef(buffer_.get_mut()), bytes);
  }
  Result<void> flush() { return buffer_.flush(); }

 private:
  BufWriter<W> &buffer_;
};

}  // namespace nusk::io
