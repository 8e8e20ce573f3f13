// Byte search over blocks. The aligned two-word loop is the portable form;
// on x86-64 the aligned body is searched 64 bytes per step with SSE2, which
// finds the same first (or last) byte because a hit only stops the block
// loop and the exact position is then taken from the bytes themselves.

#include "vesh/slice/memchr.hpp"

#include <emmintrin.h>

#include <cstring>

namespace vesh::slice::memchr {

namespace {

constexpr usize WORD = sizeof(u64);

u64 load(const u8* p) {
  u64 w;
  std::memcpy(&w, p, WORD);
  return w;
}

// A 16-bit mask of the bytes of the 16 at `p` (16-aligned) that equal x.
VORN_INLINE unsigned eq_mask(const u8* p, __m128i needle) {
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(p)), needle)));
}

}  // namespace

Option<usize> memchr_general_case(u8 x, Slice<const u8> text) {
  const u8* p = text.as_ptr();
  const usize len = text.len();
  usize i = 0;

  // The unaligned head, byte by byte: afterwards every load is aligned and
  // so never crosses into a page the text does not touch.
  usize head = (WORD - (reinterpret_cast<usize>(p) & (WORD - 1))) & (WORD - 1);
  if (head > len) head = len;
  for (; i < head; ++i)
    if (p[i] == x) return i;

  // One 8-byte step brings the cursor to a 16-byte boundary for the vectors.
  if ((reinterpret_cast<usize>(p + i) & 15) != 0 && i + 16 <= len) {
    if (contains_zero_byte(load(p + i) ^ repeat_byte(x))) goto tail;
    i += WORD;
  }
  {
    const __m128i needle = _mm_set1_epi8(static_cast<char>(x));
    while (i + 64 <= len) {
      __m128i a = _mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(p + i)), needle);
      __m128i b = _mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(p + i + 16)), needle);
      __m128i c = _mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(p + i + 32)), needle);
      __m128i d = _mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(p + i + 48)), needle);
      if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) != 0) {
        for (usize k = 0; k < 64; k += 16) {
          unsigned m = eq_mask(p + i + k, needle);
          if (m != 0) return i + k + static_cast<usize>(__builtin_ctz(m));
        }
      }
      i += 64;
    }
    while (i + 16 <= len) {
      unsigned m = eq_mask(p + i, needle);
      if (m != 0) return i + static_cast<usize>(__builtin_ctz(m));
      i += 16;
    }
  }
tail:
  for (; i < len; ++i)
    if (p[i] == x) return i;
  return None;
}

Option<usize> memrchr(u8 x, Slice<const u8> text) {
  const u8* p = text.as_ptr();
  const usize len = text.len();

  // Head up to the first 16-aligned address, body of 16-byte blocks, tail.
  usize head = (16 - (reinterpret_cast<usize>(p) & 15)) & 15;
  if (head > len) head = len;
  usize body_end = head + (len - head) / 16 * 16;

  for (usize i = len; i > body_end;)
    if (p[--i] == x) return i;

  const __m128i needle = _mm_set1_epi8(static_cast<char>(x));
  usize i = body_end;
  while (i >= head + 64) {
    const u8* q = p + i - 64;
    __m128i a = _mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(q)), needle);
    __m128i b = _mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(q + 16)), needle);
    __m128i c = _mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(q + 32)), needle);
    __m128i d = _mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(q + 48)), needle);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) != 0) break;
    i -= 64;
  }
  while (i >= head + 16) {
    unsigned m = eq_mask(p + i - 16, needle);
    if (m != 0) return i - 16 + static_cast<usize>(31 - __builtin_clz(m));
    i -= 16;
  }
  while (i > 0)
    if (p[--i] == x) return i;
  return None;
}

}  // namespace vesh::slice::memchr
