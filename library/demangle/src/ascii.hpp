// Whether text is ASCII, and where its first "." is, eight bytes at a step:
// every name shown is checked, so the plain byte loop of `str::is_ascii`
// would be a good part of the work for short names.
#pragma once

#include <emmintrin.h>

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

struct Scan {
  // The index of the first ".", or the length when there is none.
  vesh::usize first_dot;
  bool ascii;
};

// Both questions in one pass of 16-byte vectors (SSE2, which every x86-64
// processor has): a name is read once, and a name of a few dozen bytes
// takes a few steps.
inline Scan scan(vesh::str text) {
  const char* p = text.data();
  vesh::usize n = text.len(), i = 0, dot = n;
  unsigned high = 0;
  const __m128i dots = _mm_set1_epi8('.');
  auto step = [&](vesh::usize at) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    high |= static_cast<unsigned>(_mm_movemask_epi8(v));
    unsigned marks = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, dots)));
    if (marks != 0 && dot == n) dot = at + static_cast<vesh::usize>(__builtin_ctz(marks));
  };
  for (; i + 16 <= n; i += 16) step(i);
  // The last bytes in one more step that overlaps the previous one: a dot
  // found again in the overlap is not the first and changes nothing.
  if (i != n && n >= 16) {
    step(n - 16);
    i = n;
  }
  for (; i < n; ++i) {
    high |= static_cast<vesh::u8>(p[i]) & 0x80u;
    if (p[i] == '.' && dot == n) dot = i;
  }
  return {dot, high == 0};
}

}  // namespace demangle::detail
