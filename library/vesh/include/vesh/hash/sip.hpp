// Keyed SipHash: `SipHasher13` (SipHash-1-3), `SipHasher24` and `SipHasher`
// (both SipHash-2-4), as published by Aumasson and Bernstein.
//
//   using vesh::hash::sip::SipHasher13;
//   SipHasher13 h = SipHasher13::new_with_keys(k0, k1);
//   h.write(bytes);           // streams: any split of the same bytes gives the same hash
//   h.write_u64(42);          // the eight bytes of 42, little-endian
//   vesh::u64 digest = h.finish();
//   SipHasher13::new_();      // keys 0 and 0: the same results in every process
//
// With secret random keys an outside party cannot predict which inputs
// collide, so it cannot flood a hash table with them; that is what the
// hashers are for (see nusk::collections::hash::map::RandomState). They are
// not cryptographic digests.
//
// `finish` does not end the stream: it answers the hash of what was written
// so far. The whole hasher is compiled into the caller; only the Debug forms
// live in the library. Debug never shows the keys or the state derived from
// them: "SipHasher13 { hasher: Hasher { length: 3, .. } }".
#pragma once

#include <cstring>

#include "vesh/config.hpp"
#include "vesh/fmt/builders.hpp"
#include "vesh/fmt/error.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"

namespace vesh::hash::sip {

// The four state words, kept in the order v0, v2, v1, v3: the rounds pair
// v0 with v2 and v1 with v3, and this order puts each pair side by side.
struct State {
  u64 v0;
  u64 v2;
  u64 v1;
  u64 v3;

  VORN_INLINE void round() {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
  }

  // Mixes in one 8-byte block `m` with `C` rounds.
  template <int C>
  VORN_INLINE void compress(u64 m) {
    v3 ^= m;
    for (int r = 0; r < C; ++r) round();
    v0 ^= m;
  }

  // "State { v0: 1, v2: 2, v1: 3, v3: 4 }".
  VORN_EXPORT fmt::Result debug(fmt::Formatter& f) const;

 private:
  static constexpr u64 rotl(u64 x, int b) { return (x << b) | (x >> (64 - b)); }
};

// The number of rounds per 8-byte block (C) and at the end (D).
struct Sip13Rounds {
  static constexpr int C = 1;
  static constexpr int D = 3;
  // "Sip13Rounds".
  fmt::Result debug(fmt::Formatter& f) const { return f.write_str("Sip13Rounds"); }
};
struct Sip24Rounds {
  static constexpr int C = 2;
  static constexpr int D = 4;
  // "Sip24Rounds".
  fmt::Result debug(fmt::Formatter& f) const { return f.write_str("Sip24Rounds"); }
};

// "Hasher { length: 3, .. }": the keys, the state and the pending bytes are
// left out, since the keys can be read back from any of them.
VORN_EXPORT fmt::Result debug_hasher(u64 length, fmt::Formatter& f);

// SipHash with `Rounds::C` rounds per block and `Rounds::D` at the end.
template <class Rounds>
class Hasher {
 public:
  constexpr Hasher(u64 key0, u64 key1) : k0_(key0), k1_(key1), length_(0), state_{}, tail_(0), ntail_(0) {
    reset();
  }

  VORN_INLINE void write(Slice<const u8> bytes) noexcept {
    const u8* p = bytes.as_ptr();
    usize len = bytes.len();
    length_ += len;
    usize i = 0;
    if (ntail_ != 0) {
      // Fill the pending word first; it may still not be full.
      usize needed = 8 - ntail_;
      usize take = len < needed ? len : needed;
      tail_ |= load_partial(p, take) << (8 * ntail_);
      if (len < needed) {
        ntail_ += len;
        return;
      }
      compress(tail_);
      i = needed;
    }
    usize blocks_end = i + ((len - i) & ~usize{7});
    if (i < blocks_end) {
      // The bytes may alias anything, the state too: a local copy keeps
      // the state in registers across the loads.
      State st = state_;
      // Two blocks a turn. One block's code is a little longer than the
      // 64-byte windows in which the processor fetches code, so a loop of
      // one block reads two or three windows a block, depending on where
      // the compiler puts it, and long inputs ran up to a tenth slower in
      // the unlucky places; two blocks read at most three windows.
      for (; blocks_end - i >= 16; i += 16) {
        u64 m0 = load_word(p + i);
        u64 m1 = load_word(p + i + 8);
        st.compress<Rounds::C>(m0);
        st.compress<Rounds::C>(m1);
      }
      if (i < blocks_end) {
        st.compress<Rounds::C>(load_word(p + i));
        i += 8;
      }
      state_ = st;
    }
    ntail_ = len - i;
    tail_ = load_partial(p + i, ntail_);
  }

  // The integer shortcuts: the same as writing the value's bytes, without
  // going through memory.
  VORN_INLINE void write_u8(u8 x) noexcept { short_write(x, 1); }
  VORN_INLINE void write_u16(u16 x) noexcept { short_write(x, 2); }
  VORN_INLINE void write_u32(u32 x) noexcept { short_write(x, 4); }
  VORN_INLINE void write_u64(u64 x) noexcept { short_write(x, 8); }
  VORN_INLINE void write_usize(usize x) noexcept { short_write(x, 8); }

  // The hash of what was written so far; the stream may go on.
  VORN_INLINE u64 finish() const noexcept {
    State s = state_;
    u64 b = ((length_ & 0xff) << 56) | tail_;
    s.v3 ^= b;
    for (int r = 0; r < Rounds::C; ++r) s.round();
    s.v0 ^= b;
    s.v2 ^= 0xff;
    for (int r = 0; r < Rounds::D; ++r) s.round();
    return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
  }

  // Back to the state of a new hasher with the same keys.
  constexpr void reset() {
    length_ = 0;
    state_.v0 = k0_ ^ 0x736f6d6570736575ULL;
    state_.v1 = k1_ ^ 0x646f72616e646f6dULL;
    state_.v2 = k0_ ^ 0x6c7967656e657261ULL;
    state_.v3 = k1_ ^ 0x7465646279746573ULL;
    tail_ = 0;
    ntail_ = 0;
  }

  fmt::Result debug(fmt::Formatter& f) const { return debug_hasher(length_, f); }

 private:
  VORN_INLINE void compress(u64 m) noexcept { state_.compress<Rounds::C>(m); }

  // `size` bytes of x (1 to 8): the pending bytes come first in the stream.
  VORN_INLINE void short_write(u64 x, usize size) noexcept {
    length_ += size;
    usize needed = 8 - ntail_;
    tail_ |= ntail_ == 0 ? x : x << (8 * ntail_);
    if (size < needed) {
      ntail_ += size;
      return;
    }
    compress(tail_);
    ntail_ = size - needed;
    tail_ = ntail_ == 0 ? 0 : x >> (8 * needed);
  }

  static VORN_INLINE u64 load_word(const u8* p) {
    u64 w;
    std::memcpy(&w, p, 8);
    return w;
  }
  // Up to 7 bytes (or 8) as the low bytes of a word.
  static VORN_INLINE u64 load_partial(const u8* p, usize n) {
    if (n == 8) return load_word(p);
    u64 w = 0;
    usize i = 0;
    if (n >= 4) {
      u32 x;
      std::memcpy(&x, p, 4);
      w = x;
      i = 4;
    }
    if (n - i >= 2) {
      u16 x;
      std::memcpy(&x, p + i, 2);
      w |= u64{x} << (8 * i);
      i += 2;
    }
    if (i < n) w |= u64{p[i]} << (8 * i);
    return w;
  }

  u64 k0_;
  u64 k1_;
  u64 length_;
  State state_;
  u64 tail_;
  usize ntail_;
};

// SipHash-1-3: fast enough for hash tables, which is what the library uses it for.
class SipHasher13 {
 public:
  static constexpr SipHasher13 new_() { return SipHasher13(0, 0); }
  static constexpr SipHasher13 new_with_keys(u64 key0, u64 key1) { return SipHasher13(key0, key1); }
  constexpr SipHasher13() : SipHasher13(0, 0) {}

  VORN_INLINE void write(Slice<const u8> bytes) noexcept { hasher_.write(bytes); }
  VORN_INLINE void write_u8(u8 x) noexcept { hasher_.write_u8(x); }
  VORN_INLINE void write_u16(u16 x) noexcept { hasher_.write_u16(x); }
  VORN_INLINE void write_u32(u32 x) noexcept { hasher_.write_u32(x); }
  VORN_INLINE void write_u64(u64 x) noexcept { hasher_.write_u64(x); }
  VORN_INLINE void write_usize(usize x) noexcept { hasher_.write_usize(x); }
  VORN_INLINE u64 finish() const noexcept { return hasher_.finish(); }

  // "SipHasher13 { hasher: Hasher { length: 0, .. } }".
  fmt::Result debug(fmt::Formatter& f) const { return f.debug_struct("SipHasher13").field("hasher", hasher_).finish(); }

 private:
  constexpr SipHasher13(u64 key0, u64 key1) : hasher_(key0, key1) {}
  Hasher<Sip13Rounds> hasher_;
};

// SipHash-2-4: the rounds of the original publication.
class SipHasher24 {
 public:
  static constexpr SipHasher24 new_() { return SipHasher24(0, 0); }
  static constexpr SipHasher24 new_with_keys(u64 key0, u64 key1) { return SipHasher24(key0, key1); }
  constexpr SipHasher24() : SipHasher24(0, 0) {}

  VORN_INLINE void write(Slice<const u8> bytes) noexcept { hasher_.write(bytes); }
  VORN_INLINE void write_u8(u8 x) noexcept { hasher_.write_u8(x); }
  VORN_INLINE void write_u16(u16 x) noexcept { hasher_.write_u16(x); }
  VORN_INLINE void write_u32(u32 x) noexcept { hasher_.write_u32(x); }
  VORN_INLINE void write_u64(u64 x) noexcept { hasher_.write_u64(x); }
  VORN_INLINE void write_usize(usize x) noexcept { hasher_.write_usize(x); }
  VORN_INLINE u64 finish() const noexcept { return hasher_.finish(); }

  // "SipHasher24 { hasher: Hasher { length: 0, .. } }".
  fmt::Result debug(fmt::Formatter& f) const { return f.debug_struct("SipHasher24").field("hasher", hasher_).finish(); }

 private:
  constexpr SipHasher24(u64 key0, u64 key1) : hasher_(key0, key1) {}
  Hasher<Sip24Rounds> hasher_;
};

// SipHash-2-4 under the plain name.
class SipHasher {
 public:
  static constexpr SipHasher new_() { return SipHasher(0, 0); }
  static constexpr SipHasher new_with_keys(u64 key0, u64 key1) { return SipHasher(key0, key1); }
  constexpr SipHasher() : SipHasher(0, 0) {}

  VORN_INLINE void write(Slice<const u8> bytes) noexcept { inner_.write(bytes); }
  VORN_INLINE void write_u8(u8 x) noexcept { inner_.write_u8(x); }
  VORN_INLINE void write_u16(u16 x) noexcept { inner_.write_u16(x); }
  VORN_INLINE void write_u32(u32 x) noexcept { inner_.write_u32(x); }
  VORN_INLINE void write_u64(u64 x) noexcept { inner_.write_u64(x); }
  VORN_INLINE void write_usize(usize x) noexcept { inner_.write_usize(x); }
  VORN_INLINE u64 finish() const noexcept { return inner_.finish(); }

  // "SipHasher(SipHasher24 { hasher: Hasher { length: 0, .. } })".
  fmt::Result debug(fmt::Formatter& f) const { return f.debug_tuple("SipHasher").field(inner_).finish(); }

 private:
  constexpr SipHasher(u64 key0, u64 key1) : inner_(SipHasher24::new_with_keys(key0, key1)) {}
  SipHasher24 inner_;
};

}  // namespace vesh::hash::sip
