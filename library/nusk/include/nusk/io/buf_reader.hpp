// `BufReader<R>`: reads ahead from the inner reader `R` in large blocks and
// serves small reads from memory.
//
//   nusk::io::BufReader<nusk::fs::File> in(std::move(file));   // 8192 bytes
//   nusk::String line;
//   while (VORN_TRY(in.read_line(line)) != 0) { ...; line.clear(); }
//
//   auto avail = VORN_TRY(in.fill_buf());   // what is buffered, refilled if empty
//   in.consume(n);                          // n of them used
//
// Only an empty buffer is refilled, with one `read` of the whole buffer, so
// the inner reader sees few, large reads. A read at least as large as the
// buffer, arriving while the buffer is empty, goes straight into the
// caller's memory. The buffer is zeroed once at construction only if the
// inner reader asks for zeroed buffers (a descriptor never does).
//
// Seeking (when R seeks) discards the buffer; SeekFrom::Current counts from
// the caller's position, which lies behind the inner reader's by the bytes
// still buffered. R may be a reference (`BufReader<File&>`).
#pragma once

#include <string.h>

#include <limits>
#include <type_traits>
#include <utility>

#include "nusk/io/buf_read.hpp"
#include "nusk/io/buf_writer.hpp"
#include "nusk/io/detail/checked_count.hpp"
#include "nusk/io/error.hpp"
#include "nusk/io/io_slice.hpp"
#include "nusk/io/read.hpp"
#include "nusk/io/seek.hpp"
#include "pilv/vec.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"

namespace nusk::io {

template <class R>
  requires Readable<std::remove_reference_t<R>>
class BufReader : public BufRead<BufReader<R>>, public Seek<BufReader<R>> {
  using Inner = std::remove_reference_t<R>;

 public:
  explicit BufReader(R inner) : BufReader(DEFAULT_BUF_SIZE, std::forward<R>(inner)) {}
  BufReader(usize capacity, R inner)
      : inner_(std::forward<R>(inner)), buf_(pilv::Vec<u8>::with_capacity(capacity)), capacity_(capacity) {
    detail::initializer_of(inner_).initialize(vesh::Slice<u8>(buf_.as_mut_ptr(), capacity_));
  }
  static BufReader with_capacity(usize capacity, R inner) { return BufReader(capacity, std::forward<R>(inner)); }

  BufReader(BufReader &&other) noexcept(std::is_nothrow_move_constructible_v<R>)
      : inner_(std::forward<R>(other.inner_)),
        buf_(std::move(other.buf_)),
        capacity_(std::exchange(other.capacity_, 0)),
        pos_(std::exchange(other.pos_, 0)),
        cap_(std::exchange(other.cap_, 0)) {}
  BufReader(const BufReader &) = delete;
  BufReader &operator=(const BufReader &) = delete;

  Result<usize> read(vesh::Slice<u8> dest) {
    if (pos_ == cap_ && dest.len() >= capacity_) {
      discard_buffer();
      return detail::checked_read(inner_.read(dest), dest.len());
    }
    vesh::Slice<const u8> avail = VORN_TRY(fill_buf());
    usize n = avail.len() < dest.len() ? avail.len() : dest.len();
    if (n == 1)
      dest.as_ptr()[0] = avail.as_ptr()[0];
    else if (n != 0)
      ::memcpy(dest.as_ptr(), avail.as_ptr(), n);
    consume(n);
    return vesh::Ok(n);
  }
  Result<usize> read_vectored(vesh::Slice<IoSliceMut> bufs) {
    usize total = 0;
    for (const IoSliceMut &b : bufs) total += b.len();
    if (pos_ == cap_ && total >= capacity_) {
      discard_buffer();
      return detail::checked_read(ReadRef(inner_).read_vectored(bufs), total);
    }
    vesh::Slice<const u8> avail = VORN_TRY(fill_buf());
    usize n = 0;
    for (const IoSliceMut &b : bufs) {
      usize left = avail.len() - n;
      if (left == 0) break;
      usize take = b.len() < left ? b.len() : left;
      if (take != 0) ::memcpy(b.as_mut_slice().as_ptr(), avail.as_ptr() + n, take);
      n += take;
    }
    consume(n);
    return vesh::Ok(n);
  }
  Initializer initializer() const { return detail::initializer_of(inner_); }

  // The buffered bytes; when there are none, one read of the inner reader
  // refills the buffer first. Empty at the end of input.
  Result<vesh::Slice<const u8>> fill_buf() {
    if (pos_ >= cap_) {
      // The count marks what is handed out as data: it must lie inside the
      // buffer.
      cap_ = VORN_TRY(detail::checked_read(inner_.read(vesh::Slice<u8>(buf_.as_mut_ptr(), capacity_)), capacity_));
      pos_ = 0;
    }
    return vesh::Ok(buffer());
  }
  // Marks `n` buffered bytes as used; never beyond what is buffered.
  void consume(usize n) { pos_ = n < cap_ - pos_ ? pos_ + n : cap_; }

  Result<vesh::u64> seek(SeekFrom pos) requires Seekable<Inner> {
    if (pos.tag() == SeekFrom::Tag::Current) {
      using i64 = vesh::i64;
      i64 offset = pos.offset();
      i64 remainder = static_cast<i64>(cap_ - pos_);
      i64 from_inner;
      if (!__builtin_sub_overflow(offset, remainder, &from_inner)) {
        vesh::u64 result = VORN_TRY(inner_.seek(SeekFrom::Current(from_inner)));
        discard_buffer();
        return vesh::Ok(result);
      }
      // The offset is too far back to be adjusted in one step: go back to
      // the caller's position first.
      VORN_TRY(inner_.seek(SeekFrom::Current(-remainder)));
      discard_buffer();
      return inner_.seek(SeekFrom::Current(offset));
    }
    vesh::u64 result = VORN_TRY(inner_.seek(pos));
    discard_buffer();
    return vesh::Ok(result);
  }

  const Inner &get_ref() const { return inner_; }
  // Reading from the inner reader directly skips what is buffered.
  Inner &get_mut() { return inner_; }
  R into_inner() && { return std::forward<R>(inner_); }
  // The bytes read ahead and not yet consumed.
  vesh::Slice<const u8> buffer() const& { return vesh::Slice<const u8>(buf_.as_ptr() + pos_, cap_ - pos_); }
  vesh::Slice<const u8> buffer() const&& = delete;
  usize capacity() const { return capacity_; }

 private:
  void discard_buffer() { pos_ = cap_ = 0; }

  R inner_;
  // Used as raw storage of `capacity_` bytes: its length stays 0.
  pilv::Vec<u8> buf_;
  usize capacity_;
  usize pos_ = 0;
  usize cap_ = 0;
};

}  // namespace nusk::io
