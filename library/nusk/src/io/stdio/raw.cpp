// The standard descriptors with the rule for closed ones.

#include "nusk/io/stdio/raw.hpp"

namespace nusk::io::stdio {

namespace {

using sys::unix::stdio::is_ebadf;

// A closed descriptor behaves as an empty input or a bottomless output:
// EBADF becomes success with `fallback`.
template <class T>
Result<T> handle_ebadf(Result<T> r, T fallback) {
  if (r.is_err() && is_ebadf(r.error_unchecked())) return vesh::Ok(std::move(fallback));
  return r;
}
Result<void> handle_ebadf(Result<void> r) {
  if (r.is_err() && is_ebadf(r.error_unchecked())) return vesh::Ok();
  return r;
}

usize total_len(vesh::Slice<const IoSlice> bufs) {
  usize total = 0;
  for (const IoSlice& b : bufs) total += b.len();
  return total;
}

}  // namespace

Result<usize> StdinRaw::read(vesh::Slice<u8> buf) { return handle_ebadf(inner_.read(buf), usize{0}); }
Result<usize> StdinRaw::read_vectored(vesh::Slice<IoSliceMut> bufs) {
  return handle_ebadf(inner_.read_vectored(bufs), usize{0});
}
// The shared loops run over the platform reader, so each read's EBADF ends
// the loop instead of reading as an end of input halfway.
Result<usize> StdinRaw::read_to_end(pilv::Vec<u8>& buf) { return handle_ebadf(inner_.read_to_end(buf), usize{0}); }
Result<usize> StdinRaw::read_to_string(pilv::String& buf) { return handle_ebadf(inner_.read_to_string(buf), usize{0}); }
Result<void> StdinRaw::read_exact(vesh::Slice<u8> buf) { return handle_ebadf(inner_.read_exact(buf)); }

template <class Platform>
Result<usize> OutputRaw<Platform>::write(vesh::ByteSlice buf) {
  return handle_ebadf(inner_.write(buf), buf.len());
}
template <class Platform>
Result<usize> OutputRaw<Platform>::write_vectored(vesh::Slice<const IoSlice> bufs) {
  return handle_ebadf(inner_.write_vectored(bufs), total_len(bufs));
}
template <class Platform>
Result<void> OutputRaw<Platform>::write_all(vesh::ByteSlice buf) {
  return handle_ebadf(inner_.write_all(buf));
}
template <class Platform>
Result<void> OutputRaw<Platform>::write_all_vectored(vesh::Slice<IoSlice> bufs) {
  return handle_ebadf(inner_.write_all_vectored(bufs));
}
template <class Platform>
Result<void> OutputRaw<Platform>::write_fmt(const vesh::fmt::Arguments& args) {
  return handle_ebadf(inner_.write_fmt(args));
}

template class OutputRaw<sys::unix::stdio::Stdout>;
template class OutputRaw<sys::unix::stdio::Stderr>;

}  // namespace nusk::io::stdio
