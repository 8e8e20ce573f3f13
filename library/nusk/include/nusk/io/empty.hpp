// `Empty`, made by `empty()`: a reader that is always at its end.
//
//   nusk::Vec<nusk::u8> v;
//   nusk::io::empty().read_to_end(v);   // Ok(0)
#pragma once

#include "nusk/io/buf_read.hpp"
#include "nusk/io/error.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/slice.hpp"

namespace nusk::io {

class Empty : public BufRead<Empty> {
 public:
  Result<usize> read(vesh::Slice<u8>) { return vesh::Ok(usize{0}); }
  Initializer initializer() const { return Initializer::nop(); }
  Result<vesh::Slice<const u8>> fill_buf() { return vesh::Ok(vesh::Slice<const u8>()); }
  void consume(usize) {}

  vesh::fmt::Result debug(vesh::fmt::Formatter& f) const { return f.pad("Empty { .. }"); }
};

inline Empty empty() { return Empty(); }

}  // namespace nusk::io
