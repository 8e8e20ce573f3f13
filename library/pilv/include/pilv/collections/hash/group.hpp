// The control bytes of a hash table and `Group`, sixteen of them compared at
// once with SSE2.
//
// Each bucket of a table has one control byte: EMPTY (0xFF), DELETED (0x80,
// a tombstone) or, for a full bucket, the top seven bits of its element's
// hash (0x00 to 0x7F). A lookup compares those seven bits of its own hash
// against a whole group in one instruction and looks at the few buckets
// that match, so it rarely touches an element that is not the one sought.
//
//   Group g = Group::load(ctrl + pos);
//   for (BitMask m = g.match_byte(h2); m.any(); m.remove_lowest()) ... m.lowest() ...
//   if (g.match_empty().any()) ... the probe can stop here ...
#pragma once

#include <bit>
#include <emmintrin.h>

#include "vesh/config.hpp"
#include "vesh/primitives.hpp"

namespace pilv::collections::hash {

inline constexpr vesh::u8 EMPTY = 0xFF;
inline constexpr vesh::u8 DELETED = 0x80;

// A full bucket's byte has its top bit clear.
constexpr bool is_full(vesh::u8 ctrl) { return (ctrl & 0x80) == 0; }

// The seven bits of a hash kept in the control byte: the top ones, since the
// low ones choose the bucket.
constexpr vesh::u8 h2(vesh::u64 hash) { return static_cast<vesh::u8>(hash >> 57); }

// One bit per byte of a group, bit i for byte i.
class BitMask {
 public:
  constexpr explicit BitMask(vesh::u32 bits) : bits_(bits) {}
  constexpr bool any() const { return bits_ != 0; }
  // The index of the lowest set bit; the mask must not be empty.
  constexpr vesh::usize lowest() const { return static_cast<vesh::usize>(std::countr_zero(bits_)); }
  constexpr void remove_lowest() { bits_ &= bits_ - 1; }
  // Clear bits below the lowest set one, 16 for an empty mask.
  constexpr vesh::usize trailing_zeros() const {
    return bits_ == 0 ? 16 : static_cast<vesh::usize>(std::countr_zero(bits_));
  }
  // Clear bits above the highest set one, 16 for an empty mask.
  constexpr vesh::usize leading_zeros() const {
    return bits_ == 0 ? 16 : static_cast<vesh::usize>(std::countl_zero(static_cast<vesh::u16>(bits_)));
  }

 private:
  vesh::u32 bits_;
};

class Group {
 public:
  static constexpr vesh::usize WIDTH = 16;

  static VORN_INLINE Group load(const vesh::u8* ctrl) {
    return Group(_mm_loadu_si128(reinterpret_cast<const __m128i*>(ctrl)));
  }
  static VORN_INLINE Group load_aligned(const vesh::u8* ctrl) {
    return Group(_mm_load_si128(reinterpret_cast<const __m128i*>(ctrl)));
  }

  VORN_INLINE BitMask match_byte(vesh::u8 byte) const {
    return BitMask(static_cast<vesh::u32>(_mm_movemask_epi8(_mm_cmpeq_epi8(v_, _mm_set1_epi8(static_cast<char>(byte))))));
  }
  VORN_INLINE BitMask match_empty() const { return match_byte(EMPTY); }
  // EMPTY and DELETED are the bytes with the top bit set.
  VORN_INLINE BitMask match_empty_or_deleted() const {
    return BitMask(static_cast<vesh::u32>(_mm_movemask_epi8(v_)));
  }
  VORN_INLINE BitMask match_full() const {
    return BitMask(static_cast<vesh::u32>(_mm_movemask_epi8(v_)) ^ 0xFFFFu);
  }

 private:
  explicit Group(__m128i v) : v_(v) {}
  __m128i v_;
};

}  // namespace pilv::collections::hash
