// UTF-8 validation. With AVX2, a vector pass classifies whole blocks first
// (utf8_blocks.cpp) and the scalar validator below checks only what the
// pass leaves: the block with the first error, an unfinished last sequence
// and a short tail. The scalar validator alone runs otherwise: ASCII, the
// common case, is skipped a block at a time from an aligned position; other
// sequences are checked with one table lookup and range tests, without
// decoding to code points. Both give the same error, because the vector
// pass stops on a character boundary of valid text, where the scalar
// validator starts as if at the beginning.

#include "vesh/str_/validations.hpp"

#include <emmintrin.h>

#include <cstring>

#include "utf8_blocks.hpp"
#include "vesh/arch/simd.hpp"

namespace vesh::str_::validations {

// clang-format off
const u8 UTF8_CHAR_WIDTH[256] = {
  1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1, 1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,  // 0x00
  1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1, 1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,  // 0x20
  1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1, 1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,  // 0x40
  1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1, 1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,  // 0x60
  0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,  // 0x80
  0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,  // 0xA0
  0,0,2,2,2,2,2,2,2,2,2,2,2,2,2,2, 2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,  // 0xC0
  3,3,3,3,3,3,3,3,3,3,3,3,3,3,3,3, 4,4,4,4,4,0,0,0,0,0,0,0,0,0,0,0,  // 0xE0
};
// clang-format on

namespace {

constexpr u64 NONASCII_MASK = 0x8080808080808080ull;

// True when one of the 64 bytes at `p` has its top bit set.
VORN_INLINE bool any_nonascii_64(const u8* p) {
  const __m128i* q = reinterpret_cast<const __m128i*>(p);
  __m128i v = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(q), _mm_loadu_si128(q + 1)),
                           _mm_or_si128(_mm_loadu_si128(q + 2), _mm_loadu_si128(q + 3)));
  return _mm_movemask_epi8(v) != 0;
}

// The second byte of a three-byte sequence: no overlongs after E0, no
// surrogates after ED.
VORN_INLINE bool second_ok_3(u8 first, u8 s) {
  if (first == 0xE0) return s >= 0xA0 && s <= 0xBF;
  if (first == 0xED) return s >= 0x80 && s <= 0x9F;
  return s >= 0x80 && s <= 0xBF;
}
// The second byte of a four-byte sequence: no overlongs after F0, nothing
// above U+10FFFF after F4.
VORN_INLINE bool second_ok_4(u8 first, u8 s) {
  if (first == 0xF0) return s >= 0x90 && s <= 0xBF;
  if (first == 0xF4) return s >= 0x80 && s <= 0x8F;
  return s >= 0x80 && s <= 0xBF;
}

VORN_INLINE u64 load(const u8* p) {
  u64 w;
  std::memcpy(&w, p, 8);
  return w;
}

// Validates v[from..len), where `from` is a character boundary and
// v[0..from) is valid.
Result<void, Utf8Error> validate_from(const u8* v, usize len, usize from) {
  usize index = from;

  while (index < len) {
    const usize old_offset = index;
    auto err = [&](Option<u8> error_len) { return Err(Utf8Error(old_offset, error_len)); };
    // The byte after the lead, or None at the end of the input, which makes
    // the error "incomplete".
    auto next = [&]() -> Option<u8> {
      ++index;
      if (index >= len) return None;
      return v[index];
    };

    const u8 first = v[index];
    if (first >= 0x80 && VORN_LIKELY(len - index >= 4)) {
      // Every byte a sequence can need is there: no "incomplete" case.
      const u8* q = v + index;
      switch (UTF8_CHAR_WIDTH[first]) {
        case 2:
          if ((q[1] & 0xC0) != 0x80) return err(u8{1});
          index += 2;
          break;
        case 3:
          if (!second_ok_3(first, q[1])) return err(u8{1});
          if ((q[2] & 0xC0) != 0x80) return err(u8{2});
          index += 3;
          break;
        case 4:
          if (!second_ok_4(first, q[1])) return err(u8{1});
          if ((q[2] & 0xC0) != 0x80) return err(u8{2});
          if ((q[3] & 0xC0) != 0x80) return err(u8{3});
          index += 4;
          break;
        default:
          return err(u8{1});
      }
    } else if (first >= 0x80) {
      usize w = UTF8_CHAR_WIDTH[first];
      switch (w) {
        case 2: {
          Option<u8> b = next();
          if (b.is_none()) return err(None);
          if ((*b & 0xC0) != 0x80) return err(u8{1});
          break;
        }
        case 3: {
          Option<u8> b = next();
          if (b.is_none()) return err(None);
          if (!second_ok_3(first, *b)) return err(u8{1});
          Option<u8> c = next();
          if (c.is_none()) return err(None);
          if ((*c & 0xC0) != 0x80) return err(u8{2});
          break;
        }
        case 4: {
          Option<u8> b = next();
          if (b.is_none()) return err(None);
          if (!second_ok_4(first, *b)) return err(u8{1});
          Option<u8> c = next();
          if (c.is_none()) return err(None);
          if ((*c & 0xC0) != 0x80) return err(u8{2});
          Option<u8> d = next();
          if (d.is_none()) return err(None);
          if ((*d & 0xC0) != 0x80) return err(u8{3});
          break;
        }
        default:
          return err(u8{1});
      }
      ++index;
    } else if ((reinterpret_cast<usize>(v + index) & 7) == 0) {
      // Aligned ASCII: whole blocks first, then two words at a time, then
      // byte by byte up to the next non-ASCII byte.
      while (index + 64 <= len && !any_nonascii_64(v + index)) index += 64;
      while (index + 16 <= len && ((load(v + index) | load(v + index + 8)) & NONASCII_MASK) == 0) index += 16;
      while (index < len && v[index] < 0x80) ++index;
    } else {
      ++index;
    }
  }
  return Ok();
}

}  // namespace

Result<void, Utf8Error> run_utf8_validation(Slice<const u8> bytes) {
  const u8* v = bytes.as_ptr();
  const usize len = bytes.len();
  // Shorter inputs are done before the vector pass would have set up.
  if (len >= 64 && arch::simd_level() == arch::SimdLevel::Avx2) return validate_from(v, len, valid_prefix_avx2(v, len));
  return validate_from(v, len, 0);
}

}  // namespace vesh::str_::validations
