// A sink into a small fixed buffer, for messages that are formatted first
// and then padded as a whole. Text beyond the buffer fails the write.
#pragma once

#include <cstring>

#include "vesh/fmt/write.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str.hpp"

namespace vesh::str_::detail {

template <usize N>
struct FixedBuf {
  char data[N];
  usize len = 0;
  fmt::Result write_str(str s) {
    if (s.len() > N - len) return Err(fmt::Error{});
    std::memcpy(data + len, s.data(), s.len());
    len += s.len();
    return Ok();
  }
  str as_str() const { return str(data, len); }
};

}  // namespace vesh::str_::detail
