// The two-byte window filter, 16 window starts per SSE2 vector and 32 per
// AVX2 vector, two vectors per step. The tail of a range is taken with one
// vector that ends at its last window (or starts at its first, going
// backwards), with the windows outside the range masked off; only a range
// too close to the haystack's edge for that is scanned byte by byte.

#include "pair_scan.hpp"

#include <immintrin.h>

#include "vesh/slice.hpp"
#include "vesh/slice/memchr.hpp"

namespace vesh::str_::pattern::detail {

namespace {

VORN_INLINE usize first_bit(u64 m) { return static_cast<usize>(__builtin_ctzll(m)); }
VORN_INLINE usize last_bit(u64 m) { return static_cast<usize>(63 - __builtin_clzll(m)); }

VORN_INLINE bool holds(const u8* hay, usize p, const BytePair& pair) {
  return hay[p + pair.offset1] == pair.byte1 && hay[p + pair.offset2] == pair.byte2;
}

// ---- 16 windows per vector.

struct Sse2Pair {
  __m128i byte1, byte2;
  const u8* at1;
  const u8* at2;
  Sse2Pair(const u8* hay, const BytePair& pair)
      : byte1(_mm_set1_epi8(static_cast<char>(pair.byte1))),
        byte2(_mm_set1_epi8(static_cast<char>(pair.byte2))),
        at1(hay + pair.offset1),
        at2(hay + pair.offset2) {}
  // Windows at p..p+15 whose first byte is right, from an aligned load.
  VORN_INLINE __m128i first_hits(usize p) const {
    return _mm_cmpeq_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(at1 + p)), byte1);
  }
  VORN_INLINE __m128i second_hits(usize p) const {
    return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at2 + p)), byte2);
  }
  // Bit k: the window at p + k holds both bytes.
  VORN_INLINE u64 mask(usize p) const {
    __m128i x = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at1 + p)), byte1);
    return static_cast<u32>(_mm_movemask_epi8(_mm_and_si128(x, second_hits(p))));
  }
  // The aligned body: 64 windows per step, from p with at1 + p aligned.
  // The second byte is only looked at where the first one occurs.
  VORN_INLINE u64 body_mask(usize p) const {
    __m128i a = first_hits(p), b = first_hits(p + 16), c = first_hits(p + 32), d = first_hits(p + 48);
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) == 0) return 0;
    a = _mm_and_si128(a, second_hits(p));
    b = _mm_and_si128(b, second_hits(p + 16));
    c = _mm_and_si128(c, second_hits(p + 32));
    d = _mm_and_si128(d, second_hits(p + 48));
    return static_cast<u64>(static_cast<u32>(_mm_movemask_epi8(a)) | static_cast<u32>(_mm_movemask_epi8(b)) << 16) |
           static_cast<u64>(static_cast<u32>(_mm_movemask_epi8(c)) | static_cast<u32>(_mm_movemask_epi8(d)) << 16)
               << 32;
  }
};

Option<usize> first_pair_sse2(const u8* hay, usize p, usize last, const BytePair& pair) {
  const Sse2Pair v(hay, pair);
  if (last + 1 - p >= 16) {
    if (u64 m = v.mask(p)) return p + first_bit(m);
    p += 16 - (reinterpret_cast<usize>(v.at1 + p) & 15);
    while (last + 1 - p >= 64) {
      if (u64 m = v.body_mask(p)) return p + first_bit(m);
      p += 64;
    }
    while (last + 1 - p >= 16) {
      if (u64 m = v.mask(p)) return p + first_bit(m);
      p += 16;
    }
  }
  if (p > last) return None;
  if (last >= 15) {
    usize q = last - 15;
    if (u64 m = v.mask(q) >> (p - q)) return p + first_bit(m);
    return None;
  }
  for (; p <= last; ++p)
    if (holds(hay, p, pair)) return p;
  return None;
}

Option<usize> last_pair_sse2(const u8* hay, usize first, usize last, usize max_start, const BytePair& pair) {
  const Sse2Pair v(hay, pair);
  usize end = last + 1;  // windows [first, end) are left
  if (end - first >= 16) {
    if (u64 m = v.mask(end - 16)) return end - 16 + last_bit(m);
    end -= 16;
    end += (16 - (reinterpret_cast<usize>(v.at1 + end) & 15)) & 15;
    while (end - first >= 64) {
      if (u64 m = v.body_mask(end - 64)) return end - 64 + last_bit(m);
      end -= 64;
    }
    while (end - first >= 16) {
      if (u64 m = v.mask(end - 16)) return end - 16 + last_bit(m);
      end -= 16;
    }
  }
  if (end == first) return None;
  if (first + 15 <= max_start) {
    if (u64 m = v.mask(first) & ((u64{1} << (end - first)) - 1)) return first + last_bit(m);
    return None;
  }
  for (usize p = end; p-- > first;)
    if (holds(hay, p, pair)) return p;
  return None;
}

// ---- 32 windows per vector.

struct Avx2Pair {
  __m256i byte1, byte2;
  const u8* at1;
  const u8* at2;
  VORN_TARGET_AVX2 Avx2Pair(const u8* hay, const BytePair& pair)
      : byte1(_mm256_set1_epi8(static_cast<char>(pair.byte1))),
        byte2(_mm256_set1_epi8(static_cast<char>(pair.byte2))),
        at1(hay + pair.offset1),
        at2(hay + pair.offset2) {}
  VORN_TARGET_AVX2 VORN_INLINE __m256i first_hits(usize p) const {
    return _mm256_cmpeq_epi8(_mm256_load_si256(reinterpret_cast<const __m256i*>(at1 + p)), byte1);
  }
  VORN_TARGET_AVX2 VORN_INLINE __m256i second_hits(usize p) const {
    return _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at2 + p)), byte2);
  }
  VORN_TARGET_AVX2 VORN_INLINE static u64 bits(__m256i h) { return static_cast<u32>(_mm256_movemask_epi8(h)); }
  // Whether the first byte occurs in the 128 windows from p (at1 + p
  // aligned): the cheap test that lets most of a text go by.
  VORN_TARGET_AVX2 VORN_INLINE bool any_first(usize p) const {
    __m256i a = first_hits(p), b = first_hits(p + 32), c = first_hits(p + 64), d = first_hits(p + 96);
    return _mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d))) != 0;
  }
  VORN_TARGET_AVX2 VORN_INLINE u64 mask(usize p) const {
    __m256i x = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at1 + p)), byte1);
    return bits(_mm256_and_si256(x, second_hits(p)));
  }
  // The aligned body: 128 windows per step, as in Sse2Pair; the bits of the
  // first 64 windows go to `low`, of the next 64 to `high`. False when no
  // window holds both bytes.
  VORN_TARGET_AVX2 VORN_INLINE bool body_mask(usize p, u64& low, u64& high) const {
    __m256i a = first_hits(p), b = first_hits(p + 32), c = first_hits(p + 64), d = first_hits(p + 96);
    if (_mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d))) == 0) return false;
    a = _mm256_and_si256(a, second_hits(p));
    b = _mm256_and_si256(b, second_hits(p + 32));
    c = _mm256_and_si256(c, second_hits(p + 64));
    d = _mm256_and_si256(d, second_hits(p + 96));
    low = bits(a) | bits(b) << 32;
    high = bits(c) | bits(d) << 32;
    return (low | high) != 0;
  }
};

VORN_TARGET_AVX2 Option<usize> first_pair_avx2(const u8* hay, usize p, usize last, const BytePair& pair) {
  const Avx2Pair v(hay, pair);
  if (last + 1 - p < 32) return first_pair_sse2(hay, p, last, pair);
  if (u64 m = v.mask(p)) return p + first_bit(m);
  p += 32 - (reinterpret_cast<usize>(v.at1 + p) & 31);
  // Steps that start on a cache line touch two lines, not three.
  if ((reinterpret_cast<usize>(v.at1 + p) & 63) != 0 && last + 1 - p >= 32) {
    if (u64 m = v.mask(p)) return p + first_bit(m);
    p += 32;
  }
  u64 low, high;
  for (;;) {
    // Two tests per step keep up with the memory where the first byte is rare.
    while (last + 1 - p >= 256 && !v.any_first(p) && !v.any_first(p + 128)) p += 256;
    if (last + 1 - p < 128) break;
    if (v.body_mask(p, low, high)) return p + (low != 0 ? first_bit(low) : 64 + first_bit(high));
    p += 128;
  }
  while (last + 1 - p >= 32) {
    if (u64 m = v.mask(p)) return p + first_bit(m);
    p += 32;
  }
  if (p > last) return None;
  usize q = last - 31;
  if (u64 m = v.mask(q) >> (p - q)) return p + first_bit(m);
  return None;
}

VORN_TARGET_AVX2 Option<usize> last_pair_avx2(const u8* hay, usize first, usize last, usize max_start,
                                              const BytePair& pair) {
  const Avx2Pair v(hay, pair);
  usize end = last + 1;
  if (end - first < 32) return last_pair_sse2(hay, first, last, max_start, pair);
  if (u64 m = v.mask(end - 32)) return end - 32 + last_bit(m);
  end -= 32;
  end += (32 - (reinterpret_cast<usize>(v.at1 + end) & 31)) & 31;
  if ((reinterpret_cast<usize>(v.at1 + end) & 63) != 0 && end - first >= 32) {
    if (u64 m = v.mask(end - 32)) return end - 32 + last_bit(m);
    end -= 32;
  }
  u64 low, high;
  for (;;) {
    while (end - first >= 256 && !v.any_first(end - 128) && !v.any_first(end - 256)) end -= 256;
    if (end - first < 128) break;
    if (v.body_mask(end - 128, low, high)) return end - 128 + (high != 0 ? 64 + last_bit(high) : last_bit(low));
    end -= 128;
  }
  while (end - first >= 32) {
    if (u64 m = v.mask(end - 32)) return end - 32 + last_bit(m);
    end -= 32;
  }
  if (end == first) return None;
  // At least 32 windows were in the range, so one vector from `first` stays
  // inside it.
  if (u64 m = v.mask(first) & ((u64{1} << (end - first)) - 1)) return first + last_bit(m);
  return None;
}

}  // namespace

Option<usize> first_pair(arch::SimdLevel level, const u8* hay, usize from, usize last, const BytePair& pair) {
  if (from > last) return None;
  if (pair.offset1 == pair.offset2) {
    auto found = slice::memchr::memchr(pair.byte1, Slice<const u8>(hay + from + pair.offset1, last + 1 - from));
    if (found.is_none()) return None;
    return from + *found;
  }
  if (level == arch::SimdLevel::Avx2) return first_pair_avx2(hay, from, last, pair);
  return first_pair_sse2(hay, from, last, pair);
}

Option<usize> last_pair(arch::SimdLevel level, const u8* hay, usize first, usize last, usize max_start,
                        const BytePair& pair) {
  if (first > last) return None;
  if (pair.offset1 == pair.offset2) {
    auto found = slice::memchr::memrchr(pair.byte1, Slice<const u8>(hay + first + pair.offset1, last + 1 - first));
    if (found.is_none()) return None;
    return first + *found;
  }
  if (level == arch::SimdLevel::Avx2) return last_pair_avx2(hay, first, last, max_start, pair);
  return last_pair_sse2(hay, first, last, max_start, pair);
}

}  // namespace vesh::str_::pattern::detail
