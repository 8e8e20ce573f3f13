// `StdinRaw`, `StdoutRaw`, `StderrRaw`: the standard descriptors with the
// rule for closed ones. A process may start with descriptor 0, 1 or 2
// closed; then standard input reads as empty and standard output and error
// swallow everything, so a program that prints never fails for that reason.
//
//   nusk::io::stdio::StdoutRaw out;
//   VORN_TRY(out.write_all(bytes));   // Ok also when descriptor 1 is closed
//
// Only EBADF is turned into success; every other error passes through, and
// `Interrupted` is left to the loops above to retry. These sit beneath the
// buffered, locked handles of nusk/io/stdio.hpp.
#pragma once

#include "nusk/io/error.hpp"
#include "nusk/io/initializer.hpp"
#include "nusk/io/io_slice.hpp"
#include "nusk/io/read.hpp"
#include "nusk/io/write.hpp"
#include "nusk/sys/unix/stdio.hpp"
#include "pilv/string.hpp"
#include "pilv/vec.hpp"
#include "vesh/config.hpp"
#include "vesh/fmt/arguments.hpp"

namespace nusk::io::stdio {

class StdinRaw : public Read<StdinRaw> {
 public:
  VORN_EXPORT Result<usize> read(vesh::Slice<u8> buf);
  VORN_EXPORT Result<usize> read_vectored(vesh::Slice<IoSliceMut> bufs);
  // The kernel never looks at the bytes it is given.
  Initializer initializer() const { return Initializer::nop(); }
  VORN_EXPORT Result<usize> read_to_end(pilv::Vec<u8>& buf);
  VORN_EXPORT Result<usize> read_to_string(pilv::String& buf);
  VORN_EXPORT Result<void> read_exact(vesh::Slice<u8> buf);

 private:
  sys::unix::stdio::Stdin inner_;
};

// One class for both output descriptors: they differ only in the number.
template <class Platform>
class OutputRaw : public Write<OutputRaw<Platform>> {
 public:
  Result<usize> write(vesh::ByteSlice buf);
  Result<usize> write_vectored(vesh::Slice<const IoSlice> bufs);
  bool is_write_vectored() const { return true; }
  Result<void> flush() { return vesh::Ok(); }
  Result<void> write_all(vesh::ByteSlice buf);
  Result<void> write_all_vectored(vesh::Slice<IoSlice> bufs);
  Result<void> write_fmt(const vesh::fmt::Arguments& args);
  using Write<OutputRaw<Platform>>::write_fmt;

 private:
  Platform inner_;
};

using StdoutRaw = OutputRaw<sys::unix::stdio::Stdout>;
using StderrRaw = OutputRaw<sys::unix::stdio::Stderr>;

// Compiled once, in the library.
extern template class VORN_EXPORT OutputRaw<sys::unix::stdio::Stdout>;
extern template class VORN_EXPORT OutputRaw<sys::unix::stdio::Stderr>;

inline StdinRaw stdin_raw() { return StdinRaw(); }
inline StdoutRaw stdout_raw() { return StdoutRaw(); }
inline StderrRaw stderr_raw() { return StderrRaw(); }

}  // namespace nusk::io::stdio
