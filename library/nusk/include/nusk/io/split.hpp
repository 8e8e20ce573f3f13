// `Split<B>` and its use `reader.split(delim)`: the pieces of a buffered
// reader's input between delimiter bytes, as byte vectors without the
// delimiter.
//
//   for (const nusk::io::Result<nusk::Vec<nusk::u8>>& field : reader.split(',')) ...
//
// A last piece without a delimiter is still a piece; an error is one item.
#pragma once

#include <utility>

#include "nusk/io/buf_read.hpp"
#include "nusk/io/error.hpp"
#include "pilv/vec.hpp"
#include "vesh/iter/next_cursor.hpp"
#include "vesh/option.hpp"

namespace nusk::io {

template <class B>
class Split {
 public:
  Split(B inner, u8 delim)
    requires BufReadable<std::remove_reference_t<B>>
      : inner_(std::forward<B>(inner)), delim_(delim) {}

  vesh::Option<Result<pilv::Vec<u8>>> next() {
    pilv::Vec<u8> piece;
    Result<usize> r = inner_.read_until(delim_, piece);
    if (r.is_err()) return Result<pilv::Vec<u8>>(vesh::Err(std::move(r).error_unchecked()));
    if (r.value_unchecked() == 0) return vesh::None;
    if (!piece.is_empty() && piece.as_slice()[piece.len() - 1] == delim_) piece.truncate(piece.len() - 1);
    return Result<pilv::Vec<u8>>(vesh::Ok(std::move(piece)));
  }

  vesh::iter::NextCursor<Split> begin() { return vesh::iter::NextCursor<Split>(*this); }
  vesh::iter::End end() { return {}; }

 private:
  B inner_;
  u8 delim_;
};

template <class Self>
Split<Self&> BufRead<Self>::split(u8 delim) & {
  return Split<Self&>(me(), delim);
}
template <class Self>
Split<Self> BufRead<Self>::split(u8 delim) && {
  return Split<Self>(std::move(me()), delim);
}

}  // namespace nusk::io
