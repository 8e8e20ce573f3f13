// Whether text is ASCII, eight bytes at a step: every name shown is checked
// once or twice, so the plain byte loop of `str::is_ascii` would be a good
// part of the work for short names.
#pragma once

#include <cstring>

#include "vesh/primitives.hpp"
#include "vesh/str.hpp"

namespace demangle::detail {

inline bool is_ascii(vesh::str text) {
  const char* p = text.data();
  vesh::usize n = text.len(), i = 0;
  vesh::u64 high = 0;
  for (; i + 8 <= n; i += 8) {
    vesh::u64 word;
    std::memcpy(&word, p + i, 8);
    high |= word;
  }
  for (; i < n; ++i) high |= static_cast<vesh::u8>(p[i]);
  return (high & 0x8080808080808080u) == 0;
}

}  // namespace demangle::detail
