// `LineWriter<W>`: a buffered writer that hands every completed line to the
// inner writer at once. Standard output is one, so a line printed is a line
// seen.
//
//   nusk::io::LineWriter<nusk::fs::File> log(std::move(file));   // 1024 bytes
//   VORN_TRY(log.write_all("started\n"));   // written through now
//   VORN_TRY(log.write_all("step 1 "));     // buffered
//   VORN_TRY(log.write_all("done\n"));      // "step 1 done\n" goes out
//
// All complete lines of one call go out in one write of the inner writer
// (with buffered text merged in front where that saves a call); the text
// behind the last newline waits in the buffer for the next newline, a
// flush, or the destructor. The rules are those of LineWriterShim.
#pragma once

#include <type_traits>
#include <utility>

#include "nusk/io/buf_writer.hpp"
#include "nusk/io/error.hpp"
#include "nusk/io/into_inner_error.hpp"
#include "nusk/io/io_slice.hpp"
#include "nusk/io/line_writer_shim.hpp"
#include "nusk/io/write.hpp"
#include "vesh/slice.hpp"

namespace nusk::io {

template <class W>
  requires Writable<std::remove_reference_t<W>>
class LineWriter : public Write<LineWriter<W>> {
  using Inner = std::remove_reference_t<W>;

 public:
  static constexpr usize DEFAULT_CAPACITY = 1024;

  explicit LineWriter(W inner) : LineWriter(DEFAULT_CAPACITY, std::forward<W>(inner)) {}
  LineWriter(usize capacity, W inner) : inner_(capacity, std::forward<W>(inner)) {}
  static LineWriter with_capacity(usize capacity, W inner) { return LineWriter(capacity, std::forward<W>(inner)); }
  explicit LineWriter(BufWriter<W> &&buffered) : inner_(std::move(buffered)) {}
  LineWriter(LineWriter &&) = default;

  Result<usize> write(vesh::ByteSlice bytes) { return LineWriterShim<W>(inner_).write(bytes); }
  Result<usize> write_vectored(vesh::Slice<const IoSlice> bufs) {
    return LineWriterShim<W>(inner_).write_vectored(bufs);
  }
  bool is_write_vectored() const { return inner_.is_write_vectored(); }
  Result<void> write_all(vesh::ByteSlice bytes) { return LineWriterShim<W>(inner_).write_all(bytes); }
  Result<void> flush() { return inner_.flush(); }

  const Inner &get_ref() const { return inner_.get_ref(); }
  // Writing to the inner writer directly may reorder output with what is
  // buffered.
  Inner &get_mut() { return inner_.get_mut(); }
  // The text waiting for its newline.
  vesh::Slice<const u8> buffer() const& { return inner_.buffer(); }
  vesh::Slice<const u8> buffer() const&& = delete;
  usize capacity() const { return inner_.capacity(); }

  // Flushes and gives the inner writer back; if the flush fails, the error
  // holds this writer with its unwritten text together with the error.
  vesh::Result<W, IntoInnerError<LineWriter>> into_inner() && requires(!std::is_reference_v<W>) {
    auto r = std::move(inner_).into_inner();
    if (r.is_ok()) return vesh::Ok(std::move(r).value_unchecked());
    return vesh::Err(
        std::move(r).error_unchecked().map_writer([](BufWriter<W> &&b) { return LineWriter(std::move(b)); }));
  }

 private:
  BufWriter<W> inner_;
};

}  // namespace nusk::io
