// The shared loops of a TCP stream, on a shared reference.

#include "nusk/net/tcp_stream.hpp"

namespace nusk::net {

namespace {

// The loops take mutable references; the operations they call leave the
// stream as it is, so a shared stream can run them.
io::ReadRef reader(const TcpStream& s) { return io::ReadRef(const_cast<TcpStream&>(s)); }
io::WriteRef writer(const TcpStream& s) { return io::WriteRef(const_cast<TcpStream&>(s)); }

}  // namespace

io::Result<usize> TcpStream::read_to_end(pilv::Vec<u8>& buf) const {
  return io::detail::default_read_to_end(reader(*this), buf);
}
io::Result<usize> TcpStream::read_to_string(pilv::String& buf) const {
  return io::detail::default_read_to_string(reader(*this), buf);
}
io::Result<void> TcpStream::read_exact(vesh::Slice<u8> buf) const {
  return io::detail::default_read_exact(reader(*this), buf);
}
io::Result<void> TcpStream::write_all(vesh::ByteSlice buf) const {
  return io::detail::default_write_all(writer(*this), buf);
}
io::Result<void> TcpStream::write_all_vectored(vesh::Slice<io::IoSlice> bufs) const {
  return io::detail::default_write_all_vectored(writer(*this), bufs);
}
io::Result<void> TcpStream::write_fmt(const vesh::fmt::Arguments& args) const {
  return io::detail::default_write_fmt(writer(*this), args);
}

}  // namespace nusk::net
