// `BufWriter<W>`: collects small writes in memory and hands them to the
// inner writer `W` in large blocks.
//
//   nusk::io::BufWriter<nusk::fs::File> out(std::move(file));   // 8192 bytes
//   for (...) VORN_TRY(out.write_fmt("{} {}\n"_f, key, value));
//   VORN_TRY(out.flush());            // the buffer, then the file's own flush
//   nusk::fs::File f = VORN_TRY(std::move(out).into_inner());  // flushed first
//
// A write that does not fit next to what is buffered first pushes the
// buffer out; a write at least as large as the whole buffer then goes
// straight to the inner writer, skipping the copy. A failed flush keeps
// exactly the bytes the inner writer has not accepted, in order, for the
// next attempt.
//
// The destructor flushes once and drops the result: errors there are lost,
// so call `flush` first where they matter. It does not flush when a call
// into the inner writer unwound (`panicked`), since the writer may be in no
// state to take more. W may be a reference (`BufWriter<Stdout&>`).
#pragma once

#include <string.h>

#include <type_traits>
#include <utility>

#include "nusk/io/error.hpp"
#include "nusk/io/into_inner_error.hpp"
#include "nusk/io/io_slice.hpp"
#include "nusk/io/seek.hpp"
#include "nusk/io/write.hpp"
#include "pilv/vec.hpp"
#include "vesh/config.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"

namespace nusk::io {

// The buffer size of BufReader::new and BufWriter::new.
inline constexpr usize DEFAULT_BUF_SIZE = 8 * 1024;

template <class W>
  requires Writable<std::remove_reference_t<W>>
class LineWriterShim;

namespace detail {

// What a BufWriter is apart from its inner writer: the buffer, its fixed
// size and the flag of an inner call in progress. Its slow paths and the
// line rules take the inner writer as a WriteRef, so they are compiled once.
struct VORN_EXPORT BufWriterCore {
  explicit BufWriterCore(usize size) : buf(pilv::Vec<u8>::with_capacity(size)), capacity(size) {}

  bool fits(usize n) const { return n < capacity && n <= capacity - buf.len(); }
  void append(vesh::Slice<const u8> bytes) {
    if (bytes.len() == 1)
      buf.push(bytes.as_ptr()[0]);
    else
      buf.extend_from_slice(bytes);
  }

  // Writes the whole buffer out, retrying Interrupted; the bytes accepted
  // leave the buffer whatever happens.
  Result<void> flush_buf(WriteRef inner);
  // Appends what fits without flushing; returns the count.
  usize write_to_buf(vesh::Slice<const u8> bytes) {
    usize room = capacity - buf.len();
    usize n = bytes.len() < room ? bytes.len() : room;
    buf.extend_from_slice(bytes.range_to(n));
    return n;
  }
  // The paths of write, write_all and write_vectored that flush or go
  // straight to the inner writer.
  Result<usize> write_cold(WriteRef inner, vesh::Slice<const u8> bytes);
  Result<void> write_all_cold(WriteRef inner, vesh::Slice<const u8> bytes);
  Result<usize> write_vectored(WriteRef inner, vesh::Slice<const IoSlice> bufs);

  pilv::Vec<u8> buf;
  usize capacity;
  bool panicked = false;
};

}  // namespace detail

template <class W>
  requires Writable<std::remove_reference_t<W>>
class BufWriter : public Write<BufWriter<W>>, public Seek<BufWriter<W>> {
  using Inner = std::remove_reference_t<W>;

 public:
  explicit BufWriter(W inner) : BufWriter(DEFAULT_BUF_SIZE, std::forward<W>(inner)) {}
  BufWriter(usize capacity, W inner) : inner_(std::forward<W>(inner)), core_(capacity) {}
  static BufWriter with_capacity(usize capacity, W inner) { return BufWriter(capacity, std::forward<W>(inner)); }

  BufWriter(BufWriter &&other) noexcept(std::is_nothrow_move_constructible_v<vesh::Option<W>>)
      : inner_(other.inner_.take()), core_(std::move(other.core_)) {}
  BufWriter &operator=(BufWriter &&) = delete;
  BufWriter(const BufWriter &) = delete;
  // Flushing runs the inner writer; a panic escaping it here ends the
  // process through std::terminate, as any exception leaving a destructor
  // does. Call `flush` first where the writer may panic.
  ~BufWriter() {
    if (inner_.is_some() && !core_.panicked) (void)core_.flush_buf(WriteRef(*inner_));
  }

  Result<usize> write(vesh::ByteSlice bytes) {
    if (core_.fits(bytes.len())) [[likely]] {
      core_.append(bytes);
      return vesh::Ok(bytes.len());
    }
    return core_.write_cold(WriteRef(get_mut()), bytes);
  }
  Result<void> write_all(vesh::ByteSlice bytes) {
    if (core_.fits(bytes.len())) [[likely]] {
      core_.append(bytes);
      return vesh::Ok();
    }
    return core_.write_all_cold(WriteRef(get_mut()), bytes);
  }
  Result<usize> write_vectored(vesh::Slice<const IoSlice> bufs) {
    return core_.write_vectored(WriteRef(get_mut()), bufs);
  }
  bool is_write_vectored() const { return WriteRef(const_cast<Inner &>(get_ref())).is_write_vectored(); }
  // The buffer, then the inner writer's own flush.
  Result<void> flush() {
    VORN_TRY(flush_buf());
    return get_mut().flush();
  }

  // Writes out the whole buffer; on failure the unaccepted bytes stay.
  Result<void> flush_buf() { return core_.flush_buf(WriteRef(get_mut())); }
  // Appends as much of `bytes` as fits without flushing; returns the count.
  usize write_to_buf(vesh::ByteSlice bytes) { return core_.write_to_buf(bytes); }

  // Flushes, then seeks the inner writer.
  Result<vesh::u64> seek(SeekFrom pos) requires Seekable<Inner> {
    VORN_TRY(flush_buf());
    return get_mut().seek(pos);
  }

  const Inner &get_ref() const { return *inner_; }
  // Writing to the inner writer directly may reorder output with what is
  // buffered.
  Inner &get_mut() { return *inner_; }
  // The bytes waiting to be written.
  vesh::Slice<const u8> buffer() const& { return core_.buf.as_slice(); }
  vesh::Slice<const u8> buffer() const&& = delete;
  usize capacity() const { return core_.capacity; }
  // True while (or, after unwinding, since) a call into the inner writer
  // was under way.
  bool panicked() const { return core_.panicked; }

  // Flushes and gives the inner writer back; if the flush fails, the error
  // holds this writer with its unwritten bytes together with the error.
  vesh::Result<W, IntoInnerError<BufWriter>> into_inner() && requires(!std::is_reference_v<W>) {
    Result<void> flushed = flush_buf();
    if (flushed.is_err())
      return vesh::Err(IntoInnerError<BufWriter>(std::move(*this), std::move(flushed).error_unchecked()));
    return vesh::Ok(std::forward<W>(inner_.take().unwrap()));
  }

 private:
  friend class LineWriterShim<W>;

  vesh::Option<W> inner_;
  detail::BufWriterCore core_;
};

}  // namespace nusk::io
