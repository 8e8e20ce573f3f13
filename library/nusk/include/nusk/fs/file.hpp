// `File`: an open file, closed when it is dropped.
//
//   using nusk::fs::File;
//   File f = VORN_TRY(File::open("data.bin"));        // read only
//   nusk::Vec<nusk::u8> all;
//   VORN_TRY(f.read_to_end(all));
//   File out = VORN_TRY(File::create("out.txt"));      // write, create, truncate
//   VORN_TRY(out.write_fmt("{} lines\n"_f, n));
//   VORN_TRY(out.sync_all());
//   VORN_TRY(f.seek(nusk::io::SeekFrom::End(-4)));
//   VORN_TRY(f.read_at(buf, 128));                     // pread64, the position unchanged
//   File again = VORN_TRY(f.try_clone());              // a second descriptor, same open file
//   // Debug "File { fd: 3, path: \"/home/ada/data.bin\", read: true, write: false }"
//
// A File is a reader, a writer and a seekable stream. Its operations are
// const and may be used from several threads at once: each is one system
// call (or one of the shared loops of nusk/io), ordered by the kernel.
// Reads, writes and seeks are not retried after EINTR (the shared loops
// retry them); opening and syncing are. The descriptor is close-on-exec.
#pragma once

#include <utility>

#include "nusk/fs/metadata.hpp"
#include "nusk/fs/open_options.hpp"
#include "nusk/fs/permissions.hpp"
#include "nusk/io/error.hpp"
#include "nusk/io/io_slice.hpp"
#include "nusk/io/read.hpp"
#include "nusk/io/seek.hpp"
#include "nusk/io/write.hpp"
#include "nusk/path/path.hpp"
#include "nusk/sys/unix/fd.hpp"
#include "nusk/sys/unix/fs/file.hpp"
#include "pilv/string.hpp"
#include "pilv/vec.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/format_args.hpp"
#include "vesh/fmt/format_string.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"
#include "vesh/slice/byte_slice.hpp"

namespace nusk::fs {

using vesh::u8;
using vesh::usize;

class File : public io::Read<File>, public io::Write<File>, public io::Seek<File> {
 public:
  explicit File(sys::unix::fs::File inner) : inner_(std::move(inner)) {}

  // Opens `path` for reading.
  template <path::AsPath P>
  static io::Result<File> open(const P& path) {
    return OpenOptions().read(true)._open(path::as_path(path));
  }
  // Opens `path` for writing, creating it or cutting it to length 0.
  template <path::AsPath P>
  static io::Result<File> create(const P& path) {
    return OpenOptions().write(true).create(true).truncate(true)._open(path::as_path(path));
  }
  static OpenOptions options() { return OpenOptions(); }

  // Data and metadata to the device (fsync); the data alone (fdatasync).
  io::Result<void> sync_all() const { return inner_.fsync(); }
  io::Result<void> sync_data() const { return inner_.datasync(); }
  // Cuts or extends the file to `size` bytes; InvalidInput for sizes of
  // 2^63 and more.
  io::Result<void> set_len(vesh::u64 size) const { return inner_.truncate(size); }
  io::Result<Metadata> metadata() const {
    return inner_.file_attr().map([](sys::unix::fs::FileAttr a) { return Metadata(a); });
  }
  io::Result<File> try_clone() const {
    return inner_.duplicate().map([](sys::unix::fs::File f) { return File(std::move(f)); });
  }
  io::Result<void> set_permissions(Permissions perm) const { return inner_.set_permissions(perm.as_inner()); }

  io::Result<usize> read(vesh::Slice<u8> buf) const { return inner_.read(buf); }
  io::Result<usize> read_vectored(vesh::Slice<io::IoSliceMut> bufs) const { return inner_.read_vectored(bufs); }
  bool is_read_vectored() const { return true; }
  io::Initializer initializer() const { return io::Initializer::nop(); }
  io::Result<usize> read_to_end(pilv::Vec<u8>& buf) const { return inner_.read_to_end(buf); }
  VORN_EXPORT io::Result<usize> read_to_string(pilv::String& buf) const;
  VORN_EXPORT io::Result<void> read_exact(vesh::Slice<u8> buf) const;
  io::Result<usize> write(vesh::ByteSlice buf) const { return inner_.write(buf); }
  io::Result<usize> write_vectored(vesh::Slice<const io::IoSlice> bufs) const { return inner_.write_vectored(bufs); }
  bool is_write_vectored() const { return true; }
  io::Result<void> flush() const { return inner_.flush(); }
  VORN_EXPORT io::Result<void> write_all(vesh::ByteSlice buf) const;
  VORN_EXPORT io::Result<void> write_all_vectored(vesh::Slice<io::IoSlice> bufs) const;
  VORN_EXPORT io::Result<void> write_fmt(const vesh::fmt::Arguments& args) const;
  template <vesh::fmt::FixedString S, class... Args>
  io::Result<void> write_fmt(const vesh::fmt::FormatString<S>& fs, const Args&... args) const {
    return write_fmt(vesh::fmt::format_args(fs, args...).as_arguments());
  }
  io::Result<vesh::u64> seek(io::SeekFrom pos) const { return inner_.seek(pos); }
  io::Result<vesh::u64> stream_position() const { return seek(io::SeekFrom::Current(0)); }

  // At an offset, leaving the file position alone (pread64, pwrite64).
  io::Result<usize> read_at(vesh::Slice<u8> buf, vesh::u64 offset) const { return inner_.read_at(buf, offset); }
  io::Result<usize> write_at(vesh::ByteSlice buf, vesh::u64 offset) const {
    return inner_.write_at(buf, offset);
  }

  int as_raw_fd() const { return inner_.fd().raw(); }
  // Gives the descriptor up without closing it.
  int into_raw_fd() && { return std::move(inner_).into_fd().into_raw(); }
  // Takes ownership of `fd`.
  static File from_raw_fd(int fd) { return File(sys::unix::fs::File(sys::unix::fd::FileDesc(fd))); }
  const sys::unix::fs::File& as_inner() const& { return inner_; }
  const sys::unix::fs::File& as_inner() && = delete;
  sys::unix::fs::File into_inner() && { return std::move(inner_); }

  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return inner_.debug(f); }

 private:
  sys::unix::fs::File inner_;
};

template <path::AsPath P>
io::Result<File> OpenOptions::open(const P& path) const {
  return _open(path::as_path(path));
}

}  // namespace nusk::fs
