// `Sink`, made by `sink()`: a writer that takes every byte and keeps none.
//
//   nusk::io::copy(reader, nusk::io::sink());   // drains a reader
#pragma once

#include "nusk/io/error.hpp"
#include "nusk/io/write.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/slice.hpp"

namespace nusk::io {

class Sink : public Write<Sink> {
 public:
  Result<usize> write(vesh::ByteSlice buf) { return vesh::Ok(buf.len()); }
  Result<usize> write_vectored(vesh::Slice<const IoSlice> bufs) {
    usize total = 0;
    for (const IoSlice& b : bufs) total += b.len();
    return vesh::Ok(total);
  }
  bool is_write_vectored() const { return true; }
  Result<void> flush() { return vesh::Ok(); }

  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return f.pad("Sink { .. }"); }
};

inline Sink sink() { return Sink(); }

}  // namespace nusk::io
