// `IoSlice` and `IoSliceMut`: the buffers of a vectored write or read, laid
// out as the system's `struct iovec`, so a slice of them goes to
// writev/readv as it is.
//
//   nusk::u8 head[4], body[100];
//   nusk::io::IoSlice bufs[] = {nusk::io::IoSlice(head), nusk::io::IoSlice(body)};
//   nusk::Slice<nusk::io::IoSlice> rest = bufs;
//   rest = nusk::io::IoSlice::advance(rest, 6);   // one slice left: body from byte 2
//
// `advance` drops the slices that `n` bytes fully cover (and empty slices
// right behind them) and moves the front of the next one; a count beyond
// the buffers panics with "advancing IoSlice beyond its length".
#pragma once

#include <stddef.h>
#include <sys/uio.h>

#include "vesh/config.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/num.hpp"
#include "vesh/panic/location.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"
#include "vesh/slice/byte_slice.hpp"

namespace nusk::io {

using vesh::u8;
using vesh::usize;

class VORN_EXPORT IoSlice {
 public:
  constexpr IoSlice() : vec_{nullptr, 0} {}
  // Bytes or text; the kernel only reads through the pointer.
  IoSlice(vesh::ByteSlice buf) : vec_{const_cast<u8*>(buf.as_ptr()), buf.len()} {}

  vesh::Slice<const u8> as_slice() const { return vesh::Slice<const u8>(static_cast<const u8*>(vec_.iov_base), vec_.iov_len); }
  usize len() const { return vec_.iov_len; }
  bool is_empty() const { return vec_.iov_len == 0; }

  // Moves the front by `n` bytes; `n` beyond the length panics.
  void advance_by(usize n, vesh::panic::Location loc = vesh::panic::Location::caller());
  // What is left of `bufs` once `n` bytes of them are written; the first
  // remaining slice is shortened in place.
  static vesh::Slice<IoSlice> advance(vesh::Slice<IoSlice> bufs, usize n,
                                      vesh::panic::Location loc = vesh::panic::Location::caller());

  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return f.debug_list().entries(as_slice()).finish(); }

 private:
  ::iovec vec_;
};

class VORN_EXPORT IoSliceMut {
 public:
  constexpr IoSliceMut() : vec_{nullptr, 0} {}
  IoSliceMut(vesh::Slice<u8> buf) : vec_{buf.as_ptr(), buf.len()} {}
  template <usize N>
  IoSliceMut(u8 (&buf)[N]) : IoSliceMut(vesh::Slice<u8>(buf)) {}

  vesh::Slice<u8> as_mut_slice() const { return vesh::Slice<u8>(static_cast<u8*>(vec_.iov_base), vec_.iov_len); }
  vesh::Slice<const u8> as_slice() const { return as_mut_slice(); }
  usize len() const { return vec_.iov_len; }
  bool is_empty() const { return vec_.iov_len == 0; }

  void advance_by(usize n, vesh::panic::Location loc = vesh::panic::Location::caller());
  static vesh::Slice<IoSliceMut> advance(vesh::Slice<IoSliceMut> bufs, usize n,
                                         vesh::panic::Location loc = vesh::panic::Location::caller());

  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return f.debug_list().entries(as_slice()).finish(); }

 private:
  ::iovec vec_;
};

static_assert(sizeof(IoSlice) == sizeof(::iovec) && alignof(IoSlice) == alignof(::iovec));
static_assert(sizeof(IoSliceMut) == sizeof(::iovec) && alignof(IoSliceMut) == alignof(::iovec));

}  // namespace nusk::io
