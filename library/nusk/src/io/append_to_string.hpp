// The text rule shared by read_to_string and read_line. Internal.
//
// The byte-level operation runs on the string's bytes; if the bytes it
// appended are not UTF-8, all of them are dropped again, so a String never
// holds invalid text, not even after a failed read or a panic in the
// middle of one.
#pragma once

#include <utility>

#include "nusk/io/error.hpp"
#include "pilv/string.hpp"
#include "pilv/vec.hpp"
#include "vesh/slice.hpp"
#include "vesh/str.hpp"

namespace nusk::io::detail {

template <class F>
Result<usize> append_to_string(pilv::String& buf, F&& append_bytes) {
  // The bytes go back into the string on every way out; `keep` is what of
  // them is known to be text.
  struct Guard {
    pilv::String* s;
    pilv::Vec<u8> bytes;
    usize keep;
    ~Guard() {
      bytes.truncate(keep);
      *s = pilv::String::from_utf8_unchecked(std::move(bytes));
    }
  } g{&buf, std::move(buf).into_bytes(), 0};
  usize start = g.bytes.len();
  g.keep = start;
  Result<usize> ret = append_bytes(g.bytes);
  if (vesh::str_::from_utf8(vesh::Slice<const u8>(g.bytes.as_ptr() + start, g.bytes.len() - start)).is_err()) {
    if (ret.is_ok()) return vesh::Err(Error(ErrorKind::InvalidData, "stream did not contain valid UTF-8"));
    return ret;
  }
  g.keep = g.bytes.len();
  return ret;
}

}  // namespace nusk::io::detail
