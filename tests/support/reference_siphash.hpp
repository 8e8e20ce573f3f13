// SipHash written out plainly from its description, one message at a time:
// the oracle for the library's streaming hashers in tests and their peer in
// the benchmark. `c` rounds per block and `d` at the end; SipHash-2-4 is
// (2, 4), SipHash-1-3 is (1, 3). Little-endian loads, as the description
// fixes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace reference {

inline std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

inline void sipround(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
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

inline std::uint64_t load64_le(const unsigned char* p) {
  return (std::uint64_t)p[0] | ((std::uint64_t)p[1] << 8) | ((std::uint64_t)p[2] << 16) |
         ((std::uint64_t)p[3] << 24) | ((std::uint64_t)p[4] << 32) | ((std::uint64_t)p[5] << 40) |
         ((std::uint64_t)p[6] << 48) | ((std::uint64_t)p[7] << 56);
}

template <int C, int D>
inline std::uint64_t siphash(const void* data, std::size_t len, std::uint64_t k0, std::uint64_t k1) {
  const unsigned char* in = static_cast<const unsigned char*>(data);
  std::uint64_t v0 = 0x736f6d6570736575ULL ^ k0;
  std::uint64_t v1 = 0x646f72616e646f6dULL ^ k1;
  std::uint64_t v2 = 0x6c7967656e657261ULL ^ k0;
  std::uint64_t v3 = 0x7465646279746573ULL ^ k1;
  const unsigned char* end = in + len - (len % 8);
  for (; in != end; in += 8) {
    std::uint64_t m = load64_le(in);
    v3 ^= m;
    for (int i = 0; i < C; ++i) sipround(v0, v1, v2, v3);
    v0 ^= m;
  }
  std::uint64_t b = ((std::uint64_t)len) << 56;
  switch (len & 7) {
    case 7: b |= ((std::uint64_t)in[6]) << 48; [[fallthrough]];
    case 6: b |= ((std::uint64_t)in[5]) << 40; [[fallthrough]];
    case 5: b |= ((std::uint64_t)in[4]) << 32; [[fallthrough]];
    case 4: b |= ((std::uint64_t)in[3]) << 24; [[fallthrough]];
    case 3: b |= ((std::uint64_t)in[2]) << 16; [[fallthrough]];
    case 2: b |= ((std::uint64_t)in[1]) << 8; [[fallthrough]];
    case 1: b |= ((std::uint64_t)in[0]); break;
    case 0: break;
  }
  v3 ^= b;
  for (int i = 0; i < C; ++i) sipround(v0, v1, v2, v3);
  v0 ^= b;
  v2 ^= 0xff;
  for (int i = 0; i < D; ++i) sipround(v0, v1, v2, v3);
  return v0 ^ v1 ^ v2 ^ v3;
}

}  // namespace reference
