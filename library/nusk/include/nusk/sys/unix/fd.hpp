// `FileDesc`: the owner of one file descriptor, closed when it is dropped.
// Files, and later pipes and sockets, are built on it.
//
//   using nusk::sys::unix::fd::FileDesc;
//   FileDesc fd(::open("/etc/hosts", O_RDONLY | O_CLOEXEC));
//   vesh::usize n = VORN_TRY(fd.read(buf));           // one read(2)
//   VORN_TRY(fd.write_at(bytes, 4096));                // one pwrite64(2)
//   FileDesc copy = VORN_TRY(fd.duplicate());          // close-on-exec, lowest free number
//   int raw = std::move(copy).into_raw();              // given up, not closed
//
// Every transfer is one system call and is not retried: an interruption
// reaches the caller as Interrupted, for its loop to retry. A byte count
// is clamped to what the kernel takes in one call (2^63 - 1), and a vectored
// transfer to the first 1024 buffers, so a huge request is a short
// transfer rather than an error. The operations are const: the kernel
// orders calls on one descriptor, so threads may share it. Closing ignores
// its result; the descriptor is gone either way.
#pragma once

#include <utility>

#include "nusk/io/error.hpp"
#include "nusk/io/initializer.hpp"
#include "nusk/io/io_slice.hpp"
#include "nusk/io/read.hpp"
#include "nusk/io/write.hpp"
#include "pilv/vec.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"

namespace nusk::sys::unix::fd {

using vesh::i32;
using vesh::u64;
using vesh::u8;
using vesh::usize;

class FileDesc : public io::Read<FileDesc>, public io::Write<FileDesc> {
 public:
  // Takes ownership of `fd`.
  explicit FileDesc(i32 fd) noexcept : fd_(fd) {}
  FileDesc(FileDesc&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDesc& operator=(FileDesc&& other) noexcept {
    if (this != &other) {
      FileDesc old(std::move(*this));
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  FileDesc(const FileDesc&) = delete;
  FileDesc& operator=(const FileDesc&) = delete;
  VORN_EXPORT ~FileDesc();

  i32 raw() const { return fd_; }
  // Gives the descriptor up without closing it.
  i32 into_raw() && { return std::exchange(fd_, -1); }

  VORN_EXPORT io::Result<usize> read(vesh::Slice<u8> buf) const;
  VORN_EXPORT io::Result<usize> read_vectored(vesh::Slice<io::IoSliceMut> bufs) const;
  bool is_read_vectored() const { return true; }
  // The shared loop, without zeroing the room it reads into.
  VORN_EXPORT io::Result<usize> read_to_end(pilv::Vec<u8>& buf) const;
  VORN_EXPORT io::Result<usize> read_at(vesh::Slice<u8> buf, u64 offset) const;
  VORN_EXPORT io::Result<usize> write(vesh::Slice<const u8> buf) const;
  VORN_EXPORT io::Result<usize> write_vectored(vesh::Slice<const io::IoSlice> bufs) const;
  bool is_write_vectored() const { return true; }
  VORN_EXPORT io::Result<usize> write_at(vesh::Slice<const u8> buf, u64 offset) const;
  io::Result<void> flush() const { return vesh::Ok(); }
  // The kernel writes every byte it reports, so buffers need no zeroing.
  io::Initializer initializer() const { return io::Initializer::nop(); }

  VORN_EXPORT io::Result<bool> get_cloexec() const;
  // One fcntl when the flag is already set, two otherwise.
  VORN_EXPORT io::Result<void> set_cloexec() const;
  VORN_EXPORT io::Result<void> set_nonblocking(bool nonblocking) const;
  // A new descriptor for the same open file: the lowest free number,
  // close-on-exec from the start.
  VORN_EXPORT io::Result<FileDesc> duplicate() const;

  // "FileDesc { fd: 3 }".
  VORN_EXPORT vesh::fmt::Result debug(vesh::fmt::Formatter& f) const;

 private:
  i32 fd_;
};

}  // namespace nusk::sys::unix::fd
