// `Cursor<T>`: bytes in memory as a stream with a position.
//
//   nusk::io::Cursor<nusk::Vec<nusk::u8>> c{nusk::Vec<nusk::u8>()};   // owns its vector
//   VORN_TRY(c.write_all(bytes));                 // overwrites, then appends
//   c.set_position(0);
//   VORN_TRY(c.read_exact(header));
//
//   nusk::Vec<nusk::u8> out;
//   nusk::io::Cursor<nusk::Vec<nusk::u8>&> w(out);   // writes into `out`
//   nusk::io::Cursor<nusk::Slice<const nusk::u8>> r(data);   // reads only
//   nusk::io::Cursor text("one\ntwo\n");                     // text reads as its bytes
//
// T is a byte vector (owned), a reference to one (borrowed), or a shared
// byte slice (reading only). Reading and buffered reading take the bytes
// from the position on; a position at or past the end reads nothing.
// Writing to a vector first fills any gap between its end and the position
// with zeros, overwrites what lies at the position and appends the rest; it
// never fails. Seeking past the end is allowed; a seek to before the start
// or beyond 2^64 - 1 fails with InvalidInput "invalid seek to a negative or
// overflowing position".
#pragma once

#include <string.h>

#include <type_traits>
#include <utility>

#include "nusk/io/buf_read.hpp"
#include "nusk/io/error.hpp"
#include "nusk/io/read.hpp"
#include "nusk/io/seek.hpp"
#include "nusk/io/write.hpp"
#include "pilv/vec.hpp"
#include "vesh/config.hpp"
#include "vesh/slice.hpp"
#include "vesh/slice/byte_slice.hpp"

namespace nusk::io {

namespace detail {
// The cursor write into a vector: returns buf.len() and moves `pos` on.
VORN_EXPORT usize vec_write(u64& pos, pilv::Vec<u8>& vec, vesh::Slice<const u8> buf);
// The new position of a seek, or the InvalidInput error.
VORN_EXPORT Result<u64> cursor_seek(u64& pos, u64 len, SeekFrom style);
// Text that is not already a byte view, and that outlives the statement: a
// temporary that owns its text (a std::string, a String) would be gone
// before the first read, while a temporary view (a str) is only a pointer.
template <class S>
concept CursorText = !std::is_convertible_v<S&&, vesh::Slice<const u8>> && std::is_convertible_v<S&&, vesh::ByteSlice> &&
                     (std::is_lvalue_reference_v<S> || std::is_trivially_copyable_v<std::remove_cvref_t<S>>);
}  // namespace detail

template <class T>
  requires std::is_convertible_v<const std::remove_reference_t<T>&, vesh::Slice<const u8>>
class Cursor : public BufRead<Cursor<T>>, public Write<Cursor<T>>, public Seek<Cursor<T>> {
  using Inner = std::remove_reference_t<T>;
  static constexpr bool writes_vec = std::is_same_v<Inner, pilv::Vec<u8>>;

 public:
  explicit Cursor(T inner) : inner_(std::forward<T>(inner)), pos_(0) {}
  // Text reads as its bytes.
  template <detail::CursorText S>
    requires std::is_same_v<T, vesh::Slice<const u8>>
  explicit Cursor(S&& text) : inner_(vesh::ByteSlice(std::forward<S>(text))), pos_(0) {}

  const Inner& get_ref() const { return inner_; }
  Inner& get_mut() { return inner_; }
  T into_inner() && { return std::forward<T>(inner_); }
  u64 position() const { return pos_; }
  void set_position(u64 pos) { pos_ = pos; }
  Cursor& by_ref() { return *this; }

  // The bytes from the position on.
  vesh::Slice<const u8> remaining_slice() const {
    vesh::Slice<const u8> all = bytes();
    return pos_ >= all.len() ? vesh::Slice<const u8>() : all.range_from(static_cast<usize>(pos_));
  }

  Result<usize> read(vesh::Slice<u8> buf) {
    vesh::Slice<const u8> rest = remaining_slice();
    usize n = rest.len() < buf.len() ? rest.len() : buf.len();
    if (n != 0) ::memcpy(buf.as_ptr(), rest.as_ptr(), n);
    pos_ += n;
    return vesh::Ok(n);
  }
  Initializer initializer() const { return Initializer::nop(); }
  Result<vesh::Slice<const u8>> fill_buf() { return vesh::Ok(remaining_slice()); }
  // A position past the end reads nothing; it never wraps back to the start.
  void consume(usize amt) { pos_ = amt < ~u64{0} - pos_ ? pos_ + amt : ~u64{0}; }

  Result<u64> seek(SeekFrom style) { return detail::cursor_seek(pos_, bytes().len(), style); }

  Result<usize> write(vesh::ByteSlice buf)
    requires writes_vec
  {
    return vesh::Ok(detail::vec_write(pos_, inner_, buf));
  }
  Result<usize> write_vectored(vesh::Slice<const IoSlice> bufs)
    requires writes_vec
  {
    usize total = 0;
    for (const IoSlice& b : bufs) total += detail::vec_write(pos_, inner_, b.as_slice());
    return vesh::Ok(total);
  }
  bool is_write_vectored() const
    requires writes_vec
  {
    return true;
  }
  Result<void> flush()
    requires writes_vec
  {
    return vesh::Ok();
  }

 private:
  vesh::Slice<const u8> bytes() const {
    if constexpr (writes_vec)
      return inner_.as_slice();
    else
      return vesh::Slice<const u8>(inner_);
  }

  T inner_;
  u64 pos_;
};

template <detail::CursorText S>
Cursor(S&&) -> Cursor<vesh::Slice<const u8>>;

}  // namespace nusk::io
