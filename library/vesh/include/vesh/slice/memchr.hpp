// Byte search: the first or last position of a byte in a run of bytes.
//
//   const u8 text[] = {'a', 'b', 'a'};
//   vesh::slice::memchr::memchr('a', text);    // Some(0)
//   vesh::slice::memchr::memrchr('a', text);   // Some(2)
//
// Short texts are scanned byte by byte; longer ones a vector at a time:
// 16 bytes with SSE2, which every x86-64 processor has, or 32 with AVX2
// where the processor has it (vesh/arch/simd.hpp).
#pragma once

#include "vesh/config.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"

namespace vesh::slice::memchr {

// The block search of `memchr`, for texts of 16 bytes or more.
VORN_EXPORT Option<usize> memchr_general_case(u8 x, Slice<const u8> text);

// The index of the first `x` in `text`.
inline Option<usize> memchr(u8 x, Slice<const u8> text) {
  if (text.len() < 16) {
    const u8* p = text.as_ptr();
    for (usize i = 0; i < text.len(); ++i)
      if (p[i] == x) return i;
    return None;
  }
  return memchr_general_case(x, text);
}

// The index of the last `x` in `text`.
VORN_EXPORT Option<usize> memrchr(u8 x, Slice<const u8> text);

// The word-at-a-time test: true when some byte of `word` is zero.
constexpr bool contains_zero_byte(u64 word) {
  constexpr u64 LO = 0x0101010101010101ull;
  constexpr u64 HI = 0x8080808080808080ull;
  return ((word - LO) & ~word & HI) != 0;
}
constexpr u64 repeat_byte(u8 b) { return u64{b} * 0x0101010101010101ull; }

}  // namespace vesh::slice::memchr
