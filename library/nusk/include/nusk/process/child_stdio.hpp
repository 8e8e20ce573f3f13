// The parent's ends of a child's pipes: `ChildStdin` to write to the
// child's standard input, `ChildStdout` and `ChildStderr` to read its
// output.
//
//   nusk::process::Child child = VORN_TRY(Command("tr").arg("a-z").arg("A-Z")
//       .stdin(Stdio::piped()).stdout(Stdio::piped()).spawn());
//   VORN_TRY(child.stdin->write_all("hello\n"));
//   child.stdin = nusk::None;                     // closed: the child sees the end
//   nusk::String text;
//   VORN_TRY(child.stdout->read_to_string(text)); // "HELLO\n"
//
// Each is a writer or a reader (nusk/io/write.hpp, read.hpp): one system
// call per transfer, no buffering, so `flush` does nothing. Dropping one
// closes it. Each can become another child's stream (Stdio), and gives up
// or shows its descriptor. Debug "ChildStdin { .. }" and so on.
#pragma once

#include <utility>

#include "nusk/io/error.hpp"
#include "nusk/io/io_slice.hpp"
#include "nusk/io/read.hpp"
#include "nusk/io/write.hpp"
#include "nusk/sys/unix/pipe.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"
#include "vesh/slice/byte_slice.hpp"

namespace nusk::process {

class ChildStdin : public io::Write<ChildStdin> {
 public:
  explicit ChildStdin(sys::unix::pipe::AnonPipe inner) : inner_(std::move(inner)) {}

  io::Result<vesh::usize> write(vesh::ByteSlice buf) const { return inner_.write(buf); }
  io::Result<vesh::usize> write_vectored(vesh::Slice<const io::IoSlice> bufs) const {
    return inner_.write_vectored(bufs);
  }
  bool is_write_vectored() const { return true; }
  io::Result<void> flush() const { return vesh::Ok(); }

  int as_raw_fd() const { return inner_.fd().raw(); }
  int into_raw_fd() && { return std::move(inner_).into_fd().into_raw(); }
  const sys::unix::pipe::AnonPipe& as_inner() const& { return inner_; }
  const sys::unix::pipe::AnonPipe& as_inner() && = delete;
  sys::unix::pipe::AnonPipe into_inner() && { return std::move(inner_); }

  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return f.write_str("ChildStdin { .. }"); }

 private:
  sys::unix::pipe::AnonPipe inner_;
};

namespace detail {
// What ChildStdout and ChildStderr share: a reader over the pipe.
template <class Self>
class ChildReader : public io::Read<Self> {
 public:
  explicit ChildReader(sys::unix::pipe::AnonPipe inner) : inner_(std::move(inner)) {}

  io::Result<vesh::usize> read(vesh::Slice<vesh::u8> buf) const { return inner_.read(buf); }
  io::Result<vesh::usize> read_vectored(vesh::Slice<io::IoSliceMut> bufs) const { return inner_.read_vectored(bufs); }
  bool is_read_vectored() const { return true; }
  // The kernel writes every byte it reports, so buffers need no zeroing.
  io::Initializer initializer() const { return io::Initializer::nop(); }
  io::Result<vesh::usize> read_to_end(pilv::Vec<vesh::u8>& buf) const { return inner_.read_to_end(buf); }

  int as_raw_fd() const { return inner_.fd().raw(); }
  int into_raw_fd() && { return std::move(inner_).into_fd().into_raw(); }
  const sys::unix::pipe::AnonPipe& as_inner() const& { return inner_; }
  const sys::unix::pipe::AnonPipe& as_inner() && = delete;
  sys::unix::pipe::AnonPipe into_inner() && { return std::move(inner_); }

 private:
  sys::unix::pipe::AnonPipe inner_;
};
}  // namespace detail

class ChildStdout : public detail::ChildReader<ChildStdout> {
 public:
  using detail::ChildReader<ChildStdout>::ChildReader;
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return f.write_str("ChildStdout { .. }"); }
};

class ChildStderr : public detail::ChildReader<ChildStderr> {
 public:
  using detail::ChildReader<ChildStderr>::ChildReader;
  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return f.write_str("ChildStderr { .. }"); }
};

}  // namespace nusk::process
