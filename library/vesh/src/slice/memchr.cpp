// Byte search over vectors: 16 bytes at a time with SSE2, 32 with AVX2 when
// the processor has it. Every load lies inside the text: the first and the
// last vector are unaligned loads at its ends, everything between is
// aligned, and vectors that overlap bytes already searched are harmless
// because those bytes held no hit. Inside the aligned body four vectors
// are tested with one branch; the exact position is taken afterwards from
// the vectors' masks.

#include "vesh/slice/memchr.hpp"

#include <immintrin.h>

#include "vesh/arch/simd.hpp"

namespace vesh::slice::memchr {

namespace {

// ---- 16-byte vectors.

VORN_INLINE unsigned mask16(__m128i v, __m128i needle) {
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, needle)));
}
VORN_INLINE __m128i load16(const u8* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }
VORN_INLINE __m128i loadu16(const u8* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
VORN_INLINE usize first_bit(u64 m) { return static_cast<usize>(__builtin_ctzll(m)); }
VORN_INLINE usize last_bit(u64 m) { return static_cast<usize>(63 - __builtin_clzll(m)); }

// The first x in p[0..len), len >= 16.
Option<usize> memchr_sse2(u8 x, const u8* p, usize len) {
  const __m128i needle = _mm_set1_epi8(static_cast<char>(x));
  if (unsigned m = mask16(loadu16(p), needle)) return first_bit(m);
  usize i = 16 - (reinterpret_cast<usize>(p) & 15);  // the first aligned block after the one searched
  while (i + 64 <= len) {
    __m128i a = _mm_cmpeq_epi8(load16(p + i), needle);
    __m128i b = _mm_cmpeq_epi8(load16(p + i + 16), needle);
    __m128i c = _mm_cmpeq_epi8(load16(p + i + 32), needle);
    __m128i d = _mm_cmpeq_epi8(load16(p + i + 48), needle);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) != 0) {
      u64 lo = static_cast<u64>(_mm_movemask_epi8(a)) | static_cast<u64>(_mm_movemask_epi8(b)) << 16;
      u64 hi = static_cast<u64>(_mm_movemask_epi8(c)) | static_cast<u64>(_mm_movemask_epi8(d)) << 16;
      return i + first_bit(lo | hi << 32);
    }
    i += 64;
  }
  for (; i + 16 <= len; i += 16)
    if (unsigned m = mask16(load16(p + i), needle)) return i + first_bit(m);
  if (i < len)
    if (unsigned m = mask16(loadu16(p + len - 16), needle)) return len - 16 + first_bit(m);
  return None;
}

// The last x in p[0..len), len >= 16.
Option<usize> memrchr_sse2(u8 x, const u8* p, usize len) {
  const __m128i needle = _mm_set1_epi8(static_cast<char>(x));
  if (unsigned m = mask16(loadu16(p + len - 16), needle)) return len - 16 + last_bit(m);
  // The blocks below end at i: the first aligned index at or above len - 16.
  usize i = len - (reinterpret_cast<usize>(p + len) & 15);
  if (i == len) i -= 16;
  while (i >= 64) {
    __m128i a = _mm_cmpeq_epi8(load16(p + i - 64), needle);
    __m128i b = _mm_cmpeq_epi8(load16(p + i - 48), needle);
    __m128i c = _mm_cmpeq_epi8(load16(p + i - 32), needle);
    __m128i d = _mm_cmpeq_epi8(load16(p + i - 16), needle);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) != 0) {
      u64 lo = static_cast<u64>(_mm_movemask_epi8(a)) | static_cast<u64>(_mm_movemask_epi8(b)) << 16;
      u64 hi = static_cast<u64>(_mm_movemask_epi8(c)) | static_cast<u64>(_mm_movemask_epi8(d)) << 16;
      return i - 64 + last_bit(lo | hi << 32);
    }
    i -= 64;
  }
  for (; i >= 16; i -= 16)
    if (unsigned m = mask16(load16(p + i - 16), needle)) return i - 16 + last_bit(m);
  if (i > 0)
    if (unsigned m = mask16(loadu16(p), needle)) return last_bit(m);
  return None;
}

// ---- 32-byte vectors.

VORN_TARGET_AVX2 VORN_INLINE u64 mask32(__m256i v, __m256i needle) {
  return static_cast<u32>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, needle)));
}
VORN_TARGET_AVX2 VORN_INLINE __m256i load32(const u8* p) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
}
VORN_TARGET_AVX2 VORN_INLINE __m256i loadu32(const u8* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

// Whether one of the 128 bytes at p (32-aligned) is the needle.
VORN_TARGET_AVX2 VORN_INLINE bool any32(const u8* p, __m256i needle) {
  __m256i a = _mm256_cmpeq_epi8(load32(p), needle);
  __m256i b = _mm256_cmpeq_epi8(load32(p + 32), needle);
  __m256i c = _mm256_cmpeq_epi8(load32(p + 64), needle);
  __m256i d = _mm256_cmpeq_epi8(load32(p + 96), needle);
  return _mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d))) != 0;
}

// The first x in p[0..len), len >= 32.
VORN_TARGET_AVX2 Option<usize> memchr_avx2(u8 x, const u8* p, usize len) {
  const __m256i needle = _mm256_set1_epi8(static_cast<char>(x));
  if (u64 m = mask32(loadu32(p), needle)) return first_bit(m);
  usize i = 32 - (reinterpret_cast<usize>(p) & 31);
  // Four vectors that start on a cache line touch two lines, not three.
  if ((reinterpret_cast<usize>(p + i) & 63) != 0 && i + 32 <= len) {
    if (u64 m = mask32(load32(p + i), needle)) return i + first_bit(m);
    i += 32;
  }
  // Eight vectors per test keep up with the memory; a hit is then looked
  // for among the 128-byte halves.
  while (i + 256 <= len) {
    if (any32(p + i, needle) || any32(p + i + 128, needle)) break;
    i += 256;
  }
  while (i + 128 <= len) {
    __m256i a = _mm256_cmpeq_epi8(load32(p + i), needle);
    __m256i b = _mm256_cmpeq_epi8(load32(p + i + 32), needle);
    __m256i c = _mm256_cmpeq_epi8(load32(p + i + 64), needle);
    __m256i d = _mm256_cmpeq_epi8(load32(p + i + 96), needle);
    if (_mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d))) != 0) {
      u64 lo = static_cast<u32>(_mm256_movemask_epi8(a)) | static_cast<u64>(static_cast<u32>(_mm256_movemask_epi8(b))) << 32;
      if (lo != 0) return i + first_bit(lo);
      u64 hi = static_cast<u32>(_mm256_movemask_epi8(c)) | static_cast<u64>(static_cast<u32>(_mm256_movemask_epi8(d))) << 32;
      return i + 64 + first_bit(hi);
    }
    i += 128;
  }
  for (; i + 32 <= len; i += 32)
    if (u64 m = mask32(load32(p + i), needle)) return i + first_bit(m);
  if (i < len)
    if (u64 m = mask32(loadu32(p + len - 32), needle)) return len - 32 + first_bit(m);
  return None;
}

// The last x in p[0..len), len >= 32.
VORN_TARGET_AVX2 Option<usize> memrchr_avx2(u8 x, const u8* p, usize len) {
  const __m256i needle = _mm256_set1_epi8(static_cast<char>(x));
  if (u64 m = mask32(loadu32(p + len - 32), needle)) return len - 32 + last_bit(m);
  usize i = len - (reinterpret_cast<usize>(p + len) & 31);  // as in memrchr_sse2
  if (i == len) i -= 32;
  if ((reinterpret_cast<usize>(p + i) & 63) != 0 && i >= 32) {
    if (u64 m = mask32(load32(p + i - 32), needle)) return i - 32 + last_bit(m);
    i -= 32;
  }
  while (i >= 256) {
    if (any32(p + i - 128, needle) || any32(p + i - 256, needle)) break;
    i -= 256;
  }
  while (i >= 128) {
    __m256i a = _mm256_cmpeq_epi8(load32(p + i - 128), needle);
    __m256i b = _mm256_cmpeq_epi8(load32(p + i - 96), needle);
    __m256i c = _mm256_cmpeq_epi8(load32(p + i - 64), needle);
    __m256i d = _mm256_cmpeq_epi8(load32(p + i - 32), needle);
    if (_mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d))) != 0) {
      u64 hi = static_cast<u32>(_mm256_movemask_epi8(c)) | static_cast<u64>(static_cast<u32>(_mm256_movemask_epi8(d))) << 32;
      if (hi != 0) return i - 64 + last_bit(hi);
      u64 lo = static_cast<u32>(_mm256_movemask_epi8(a)) | static_cast<u64>(static_cast<u32>(_mm256_movemask_epi8(b))) << 32;
      return i - 128 + last_bit(lo);
    }
    i -= 128;
  }
  for (; i >= 32; i -= 32)
    if (u64 m = mask32(load32(p + i - 32), needle)) return i - 32 + last_bit(m);
  if (i > 0)
    if (u64 m = mask32(loadu32(p), needle)) return last_bit(m);
  return None;
}

}  // namespace

Option<usize> memchr_general_case(u8 x, Slice<const u8> text) {
  const u8* p = text.as_ptr();
  const usize len = text.len();
  if (len < 16) {
    for (usize i = 0; i < len; ++i)
      if (p[i] == x) return i;
    return None;
  }
  if (len >= 32 && arch::simd_level() == arch::SimdLevel::Avx2) return memchr_avx2(x, p, len);
  return memchr_sse2(x, p, len);
}

Option<usize> memrchr(u8 x, Slice<const u8> text) {
  const u8* p = text.as_ptr();
  const usize len = text.len();
  if (len < 16) {
    for (usize i = len; i-- > 0;)
      if (p[i] == x) return i;
    return None;
  }
  if (len >= 32 && arch::simd_level() == arch::SimdLevel::Avx2) return memrchr_avx2(x, p, len);
  return memrchr_sse2(x, p, len);
}

}  // namespace vesh::slice::memchr
