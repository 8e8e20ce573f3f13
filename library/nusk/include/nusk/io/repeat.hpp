// `Repeat`, made by `repeat(byte)`: a reader that gives one byte without
// end.
//
//   nusk::u8 buf[4];
//   nusk::io::repeat(0xAB).read(buf);   // Ok(4), every byte 0xAB
#pragma once

#include "nusk/io/error.hpp"
#include "nusk/io/read.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/slice.hpp"

namespace nusk::io {

class Repeat : public Read<Repeat> {
 public:
  explicit Repeat(u8 byte) : byte_(byte) {}

  Result<usize> read(vesh::Slice<u8> buf) {
    if (!buf.is_empty()) __builtin_memset(buf.as_ptr(), byte_, buf.len());
    return vesh::Ok(buf.len());
  }
  Result<usize> read_vectored(vesh::Slice<IoSliceMut> bufs) {
    usize total = 0;
    for (IoSliceMut& b : bufs) total += read(b.as_mut_slice()).unwrap();
    return vesh::Ok(total);
  }
  Initializer initializer() const { return Initializer::nop(); }

  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return f.pad("Repeat { .. }"); }

 private:
  u8 byte_;
};

inline Repeat repeat(u8 byte) { return Repeat(byte); }

}  // namespace nusk::io
