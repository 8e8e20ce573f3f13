// `Lines<B>` and its use `reader.lines()`: the lines of a buffered reader
// as owned strings, without the "\n" or "\r\n" that ends them.
//
//   for (const nusk::io::Result<nusk::String>& line : reader.lines()) ...
//
// A last line without a newline is still a line; an error (including text
// that is not UTF-8) is one item, and the next step reads on.
#pragma once

#include <utility>

#include "nusk/io/buf_read.hpp"
#include "nusk/io/error.hpp"
#include "pilv/string.hpp"
#include "vesh/iter/next_cursor.hpp"
#include "vesh/option.hpp"

namespace nusk::io {

template <class B>
class Lines {
 public:
  explicit Lines(B inner)
    requires BufReadable<std::remove_reference_t<B>>
      : inner_(std::forward<B>(inner)) {}

  vesh::Option<Result<pilv::String>> next() {
    pilv::String line;
    Result<usize> r = inner_.read_line(line);
    if (r.is_err()) return Result<pilv::String>(vesh::Err(std::move(r).error_unchecked()));
    if (r.value_unchecked() == 0) return vesh::None;
    pilv::Vec<u8> bytes = std::move(line).into_bytes();
    if (!bytes.is_empty() && bytes.as_slice()[bytes.len() - 1] == '\n') {
      bytes.truncate(bytes.len() - 1);
      if (!bytes.is_empty() && bytes.as_slice()[bytes.len() - 1] == '\r') bytes.truncate(bytes.len() - 1);
    }
    return Result<pilv::String>(vesh::Ok(pilv::String::from_utf8_unchecked(std::move(bytes))));
  }

  vesh::iter::NextCursor<Lines> begin() { return vesh::iter::NextCursor<Lines>(*this); }
  vesh::iter::End end() { return {}; }

 private:
  B inner_;
};

template <class Self>
Lines<Self&> BufRead<Self>::lines() & {
  return Lines<Self&>(me());
}
template <class Self>
Lines<Self> BufRead<Self>::lines() && {
  return Lines<Self>(std::move(me()));
}

}  // namespace nusk::io
