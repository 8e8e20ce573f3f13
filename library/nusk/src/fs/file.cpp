// The public File's shared loops, opening by options, and the whole-file
// operations.

#include "nusk/fs/file.hpp"

#include "nusk/fs/open_options.hpp"
#include "nusk/fs/whole_file.hpp"

namespace nusk::fs {

namespace {

// The loops take mutable references; the operations they call leave the
// File as it is, so a shared File can run them.
io::ReadRef reader(const File& f) { return io::ReadRef(const_cast<File&>(f)); }
io::WriteRef writer(const File& f) { return io::WriteRef(const_cast<File&>(f)); }

// The capacity to read a file into: its size and one byte more, so the
// read that finds the end has room without growing. A size that cannot be
// learnt gives 0; the size 2^64 - 1 wraps to 0 as well.
usize initial_buffer_size(const File& file) {
  io::Result<sys::unix::fs::FileAttr> attr = file.as_inner().file_attr();
  if (attr.is_err()) return 0;
  return static_cast<usize>(attr.value_unchecked().size()) + 1;
}

}  // namespace

io::Result<File> OpenOptions::_open(path::Path path) const {
  sys::unix::fs::File f = VORN_TRY(sys::unix::fs::File::open(path, inner_));
  return vesh::Ok(File(std::move(f)));
}

io::Result<usize> File::read_to_string(pilv::String& buf) const {
  return io::detail::default_read_to_string(reader(*this), buf);
}
io::Result<void> File::read_exact(vesh::Slice<u8> buf) const {
  return io::detail::default_read_exact(reader(*this), buf);
}
io::Result<void> File::write_all(vesh::ByteSlice buf) const {
  return io::detail::default_write_all(writer(*this), buf);
}
io::Result<void> File::write_all_vectored(vesh::Slice<io::IoSlice> bufs) const {
  return io::detail::default_write_all_vectored(writer(*this), bufs);
}
io::Result<void> File::write_fmt(const vesh::fmt::Arguments& args) const {
  return io::detail::default_write_fmt(writer(*this), args);
}

namespace detail {

io::Result<pilv::Vec<u8>> read(path::Path path) {
  File file = VORN_TRY(File::open(path));
  pilv::Vec<u8> bytes = pilv::Vec<u8>::with_capacity(initial_buffer_size(file));
  VORN_TRY(file.read_to_end(bytes));
  return vesh::Ok(std::move(bytes));
}

io::Result<pilv::String> read_to_string(path::Path path) {
  File file = VORN_TRY(File::open(path));
  pilv::String text = pilv::String::with_capacity(initial_buffer_size(file));
  VORN_TRY(file.read_to_string(text));
  return vesh::Ok(std::move(text));
}

io::Result<void> write(path::Path path, vesh::Slice<const u8> contents) {
  File file = VORN_TRY(File::create(path));
  return file.write_all(contents);
}

}  // namespace detail

}  // namespace nusk::fs
