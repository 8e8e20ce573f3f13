// Advancing vectored buffers.

#include "nusk/io/io_slice.hpp"

#include "vesh/panicking.hpp"

namespace nusk::io {

namespace {

// Moves a list of vectored buffers past n bytes already transferred. Fully covered slices are
// dropped from the returned view, and the first one left is shortened in place, so the caller's
// own array changes.
template <class S>
vesh::Slice<S> advance_slices(vesh::Slice<S> bufs, usize n, vesh::panic::Location loc) {
  // Whole slices first: those that `n` covers completely, and the empty
  // ones right behind them.
  usize removed = 0;
  usize accumulated = 0;
  for (const S& b : bufs) {
    // Lengths 3, 0, 5 with n = 3 remove two slices; the empty one goes because adding 0 still does
    // not exceed n.
    if (accumulated + b.len() > n) break;
    accumulated += b.len();
    ++removed;
  }
  vesh::Slice<S> rest = bufs.range_from(removed);
  if (!rest.is_empty()) {
    // Lengths 3, 5 with n = 5 remove the first slice and advance the second by 2, leaving 3 bytes.
    rest[0].advance_by(n - accumulated, loc);
  } else if (n != accumulated) {
    vesh::panicking::panic("advancing IoSlice beyond its length", loc);
  }
  return rest;
}

}  // namespace

void IoSlice::advance_by(usize n, vesh::panic::Location loc) {
  // Checked before the subtraction, since the unsigned length would wrap to a huge value.
  if (vec_.iov_len < n) vesh::panicking::panic("advancing IoSlice beyond its length", loc);
  vec_.iov_len -= n;
  vec_.iov_base = static_cast<u8*>(vec_.iov_base) + n;
}

void IoSliceMut::advance_by(usize n, vesh::panic::Location loc) {
  if (vec_.iov_len < n) vesh::panicking::panic("advancing IoSlice beyond its length", loc);
  vec_.iov_len -= n;
  vec_.iov_base = static_cast<u8*>(vec_.iov_base) + n;
}

vesh::Slice<IoSlice> IoSlice::advance(vesh::Slice<IoSlice> bufs, usize n, vesh::panic::Location loc) {
  return advance_slices(bufs, n, loc);
}

vesh::Slice<IoSliceMut> IoSliceMut::advance(vesh::Slice<IoSliceMut> bufs, usize n, vesh::panic::Location loc) {
  return advance_slices(bufs, n, loc);
}

}  // namespace nusk::io
