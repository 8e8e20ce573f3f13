// UTF-8 classified 32 bytes at a time by table lookups over nibbles.
//
// Every error that two neighbouring bytes can show (a lead not followed by
// a continuation byte, a stray continuation byte, an overlong form, a
// surrogate, a value above U+10FFFF) is decided by the high nibble of the
// first byte, its low nibble and the high nibble of the second byte. Each
// error class gets one bit; three 16-entry tables give, for each nibble,
// the classes that nibble allows, and the AND of the three lookups is the
// set of classes the pair belongs to. Two continuation bytes in a row are
// an error class too, except where the byte two or three places back is a
// lead of a three- or four-byte sequence; that one case is flipped by an
// XOR with the bytes two and three back. What a block leaves open at its
// end (a lead whose sequence runs into the next block) is checked by the
// next block, or, at the end of the input, by the scalar validator.

#include "utf8_blocks.hpp"

#include <immintrin.h>

namespace vesh::str_::validations {

namespace {

// The error classes, one bit each.
constexpr u8 TOO_SHORT = 1 << 0;       // a lead, then no continuation byte
constexpr u8 TOO_LONG = 1 << 1;        // ASCII, then a continuation byte
constexpr u8 OVERLONG_3 = 1 << 2;      // E0 80..9F
constexpr u8 TOO_LARGE = 1 << 3;       // F4 90..BF, F5..FF 90..BF
constexpr u8 SURROGATE = 1 << 4;       // ED A0..BF
constexpr u8 OVERLONG_2 = 1 << 5;      // C0 or C1, then a continuation byte
constexpr u8 OVERLONG_4_OR_LARGE = 1 << 6;  // F0 80..8F, F5..FF 80..8F
constexpr u8 TWO_CONTS = 1 << 7;       // two continuation bytes

// A set of nibble values as a 16-bit mask.
constexpr u16 nibbles(unsigned from, unsigned to) {
  u16 set = 0;
  for (unsigned n = from; n <= to; ++n) set = static_cast<u16>(set | 1u << n);
  return set;
}
constexpr u16 ANY = nibbles(0, 15);
constexpr u16 CONT = nibbles(8, 11);  // high nibble of 80..BF

// An error class holds for the pair (first, second) exactly when the first
// byte's high nibble, its low nibble and the second byte's high nibble all
// lie in the class's sets.
struct PairRule {
  u8 bit;
  u16 first_high;
  u16 first_low;
  u16 second_high;
};
constexpr PairRule RULES[] = {
    {TOO_SHORT, nibbles(12, 15), ANY, static_cast<u16>(nibbles(0, 7) | nibbles(12, 15))},
    {TOO_LONG, nibbles(0, 7), ANY, CONT},
    {TWO_CONTS, CONT, ANY, CONT},
    {OVERLONG_2, nibbles(12, 12), nibbles(0, 1), CONT},
    {OVERLONG_3, nibbles(14, 14), nibbles(0, 0), nibbles(8, 9)},
    {SURROGATE, nibbles(14, 14), nibbles(13, 13), nibbles(10, 11)},
    {OVERLONG_4_OR_LARGE, nibbles(15, 15), static_cast<u16>(nibbles(0, 0) | nibbles(5, 15)), nibbles(8, 8)},
    {TOO_LARGE, nibbles(15, 15), nibbles(4, 15), nibbles(9, 11)},
};

struct NibbleTable {
  u8 entry[16];
};
template <u16 PairRule::*Field>
constexpr NibbleTable table_of() {
  NibbleTable t{};
  for (unsigned n = 0; n < 16; ++n)
    for (const PairRule& r : RULES)
      if ((r.*Field >> n) & 1) t.entry[n] = static_cast<u8>(t.entry[n] | r.bit);
  return t;
}
constexpr NibbleTable FIRST_HIGH = table_of<&PairRule::first_high>();
constexpr NibbleTable FIRST_LOW = table_of<&PairRule::first_low>();
constexpr NibbleTable SECOND_HIGH = table_of<&PairRule::second_high>();

VORN_TARGET_AVX2 VORN_INLINE __m256i broadcast(const NibbleTable& t) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t.entry)));
}
VORN_TARGET_AVX2 VORN_INLINE __m256i loadu(const u8* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
VORN_TARGET_AVX2 VORN_INLINE __m256i load(const u8* p) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(p)); }
VORN_TARGET_AVX2 VORN_INLINE bool is_ascii(__m256i v) { return _mm256_movemask_epi8(v) == 0; }
// The 128 bytes at p (32-aligned) are ASCII.
VORN_TARGET_AVX2 VORN_INLINE bool all_ascii_128(const u8* p) {
  __m256i v = _mm256_or_si256(_mm256_or_si256(load(p), load(p + 32)), _mm256_or_si256(load(p + 64), load(p + 96)));
  return is_ascii(v);
}

struct Tables {
  __m256i first_high, first_low, second_high, low_nibble;
};

// The error bits of the 32 bytes of `input`, whose preceding 32 bytes are
// `prev`.
VORN_TARGET_AVX2 VORN_INLINE __m256i block_errors(const Tables& t, __m256i input, __m256i prev) {
  // [prev's high half, input's low half]: the bytes that come before each
  // lane of `input`, for the shifts below.
  __m256i before = _mm256_permute2x128_si256(prev, input, 0x21);
  __m256i prev1 = _mm256_alignr_epi8(input, before, 15);
  __m256i prev2 = _mm256_alignr_epi8(input, before, 14);
  __m256i prev3 = _mm256_alignr_epi8(input, before, 13);
  __m256i classes = _mm256_and_si256(
      _mm256_and_si256(
          _mm256_shuffle_epi8(t.first_high, _mm256_and_si256(_mm256_srli_epi16(prev1, 4), t.low_nibble)),
          _mm256_shuffle_epi8(t.first_low, _mm256_and_si256(prev1, t.low_nibble))),
      _mm256_shuffle_epi8(t.second_high, _mm256_and_si256(_mm256_srli_epi16(input, 4), t.low_nibble)));
  // Top bit set where the byte must continue a sequence: two back is E0 or
  // above, or three back is F0 or above (saturating subtraction keeps the
  // top bit exactly for those).
  __m256i third = _mm256_subs_epu8(prev2, _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
  __m256i fourth = _mm256_subs_epu8(prev3, _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
  __m256i must_continue = _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
  return _mm256_xor_si256(must_continue, classes);
}

// Non-zero when the last bytes of `v` begin a sequence that runs on.
VORN_TARGET_AVX2 VORN_INLINE __m256i runs_on(__m256i v) {
  const __m256i limits = _mm256_setr_epi8(-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                          -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, static_cast<char>(0xF0 - 1),
                                          static_cast<char>(0xE0 - 1), static_cast<char>(0xC0 - 1));
  return _mm256_subs_epu8(v, limits);
}

// The start of the last character that begins before `i`, in text whose
// bytes before `i` are valid up to a possibly unfinished last sequence.
usize back_to_boundary(const u8* p, usize i) {
  if (i == 0) return 0;
  usize j = i - 1;
  while (j > 0 && i - j < 4 && (p[j] & 0xC0) == 0x80) --j;
  return j;
}

}  // namespace

usize valid_prefix_avx2(const u8* p, usize len) {
  const Tables t{broadcast(FIRST_HIGH), broadcast(FIRST_LOW), broadcast(SECOND_HIGH), _mm256_set1_epi8(0x0F)};
  if (len < 64) return 0;
  // The first 64 bytes as they lie; then aligned blocks from the first
  // 32-byte boundary after byte 32, which overlap bytes already checked
  // (checking them again is harmless) but never straddle a cache line.
  {
    __m256i a = loadu(p);
    __m256i b = loadu(p + 32);
    __m256i errors = _mm256_or_si256(block_errors(t, a, _mm256_setzero_si256()), block_errors(t, b, a));
    if (!_mm256_testz_si256(errors, errors)) return 0;
  }
  usize i = 64 - (reinterpret_cast<usize>(p) & 31);
  __m256i prev = loadu(p + i - 32);
  __m256i open = runs_on(prev);  // what the bytes before the block leave unfinished
  while (i + 64 <= len) {
    __m256i a = load(p + i);
    __m256i b = load(p + i + 32);
    if (is_ascii(_mm256_or_si256(a, b))) {
      if (!_mm256_testz_si256(open, open)) break;
      i += 64;
      // Long ASCII runs: 128 bytes per test, two tests per step. ASCII
      // bytes stand in for each other as context, so `prev` can stay zero.
      while (i + 256 <= len && all_ascii_128(p + i) && all_ascii_128(p + i + 128)) i += 256;
      while (i + 128 <= len && all_ascii_128(p + i)) i += 128;
      prev = _mm256_setzero_si256();
      continue;
    }
    __m256i errors = _mm256_or_si256(block_errors(t, a, prev), block_errors(t, b, a));
    if (!_mm256_testz_si256(errors, errors)) break;
    open = runs_on(b);
    prev = b;
    i += 64;
  }
  return back_to_boundary(p, i);
}

}  // namespace vesh::str_::validations
