// `Bytes<R>`: a reader's bytes one by one, made by `reader.bytes()`.
//
//   for (const nusk::io::Result<nusk::u8>& b : reader.bytes()) {
//     if (b.is_err()) ...;          // the read's error; the next step reads again
//     nusk::u8 byte = b.value_unchecked();
//   }
//
// Each step is one `read` of one byte, so an unbuffered reader makes one
// system call per byte: put a buffered reader underneath. Interruptions are
// retried; the end of input ends the walk.
#pragma once

#include <utility>

#include "nusk/io/detail/checked_count.hpp"
#include "nusk/io/error.hpp"
#include "nusk/io/read.hpp"
#include "vesh/iter/next_cursor.hpp"
#include "vesh/option.hpp"
#include "vesh/slice.hpp"

namespace nusk::io {

// R is a reader type (owned) or a reference to one (borrowed).
template <class R>
class Bytes {
 public:
  explicit Bytes(R inner)
    requires Readable<std::remove_reference_t<R>>
      : inner_(std::forward<R>(inner)) {}

  vesh::Option<Result<u8>> next() {
    u8 byte = 0;
    for (;;) {
      Result<usize> r = inner_.read(vesh::Slice<u8>(&byte, 1));
      if (r.is_ok()) {
        if (detail::checked_read(r.value_unchecked(), 1) == 0) return vesh::None;
        return Result<u8>(vesh::Ok(byte));
      }
      if (r.error_unchecked().kind() != ErrorKind::Interrupted) return Result<u8>(vesh::Err(std::move(r).error_unchecked()));
    }
  }

  vesh::iter::NextCursor<Bytes> begin() { return vesh::iter::NextCursor<Bytes>(*this); }
  vesh::iter::End end() { return {}; }

 private:
  R inner_;
};

template <class Self>
Bytes<Self&> Read<Self>::bytes() & {
  return Bytes<Self&>(self());
}
template <class Self>
Bytes<Self> Read<Self>::bytes() && {
  return Bytes<Self>(std::move(self()));
}

}  // namespace nusk::io
