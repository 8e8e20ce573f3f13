// `Hasher`: what a hash function offers the values it hashes, a stream of
// bytes in and one 64-bit number out.
//
//   vesh::hash::sip::SipHasher13 h = vesh::hash::sip::SipHasher13::new_with_keys(k0, k1);
//   h.write(bytes);                       // any number of writes, of any length
//   vesh::hash::write_integer(h, u32{7}); // the integer's four bytes, little-endian
//   vesh::u64 digest = h.finish();        // does not end the stream: more writes may follow
//
// A type is a Hasher when it has `write(Slice<const u8>)` and a const
// `finish()`. A hasher may add `write_u8` ... `write_u64` as shortcuts for
// those widths; `write_integer` uses them where they exist and writes the
// integer's bytes otherwise, so both paths give the same result. Writes are
// a stream: the result depends on the bytes written, not on how they were
// split into calls.
#pragma once

#include <concepts>
#include <cstring>
#include <type_traits>

#include "vesh/config.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"

namespace vesh::hash {

template <class H>
concept Hasher = requires(H& h, const H& ch, Slice<const u8> bytes) {
  h.write(bytes);
  { ch.finish() } -> std::same_as<u64>;
};

// A hasher none of whose operations can throw or panic: tables then move
// their elements while they hash them, since nothing can fail half-way.
template <class H>
concept NothrowHasher = Hasher<H> && requires(H& h, const H& ch, Slice<const u8> bytes) {
  { h.write(bytes) } noexcept;
  { ch.finish() } noexcept;
} && (!requires(H& h) { h.write_u8(u8{}); } || requires(H& h) { { h.write_u8(u8{}) } noexcept; })
  && (!requires(H& h) { h.write_u16(u16{}); } || requires(H& h) { { h.write_u16(u16{}) } noexcept; })
  && (!requires(H& h) { h.write_u32(u32{}); } || requires(H& h) { { h.write_u32(u32{}) } noexcept; })
  && (!requires(H& h) { h.write_u64(u64{}); } || requires(H& h) { { h.write_u64(u64{}) } noexcept; });

// The integer types, the 128-bit ones included (strict C++ does not count
// those as integral).
template <class T>
concept Integer = std::is_integral_v<T> || std::is_same_v<T, u128> || std::is_same_v<T, i128>;

// Writes the bytes of `value` as the machine stores them (little-endian on
// this target), through the hasher's shortcut for that width when it has one.
// Signed values write the bytes of their two's complement.
template <Hasher H, Integer T>
VORN_INLINE void write_integer(H& state, T value) noexcept(NothrowHasher<H>) {
  if constexpr (sizeof(T) == 1 && requires { state.write_u8(u8{}); }) {
    state.write_u8(static_cast<u8>(value));
  } else if constexpr (sizeof(T) == 2 && requires { state.write_u16(u16{}); }) {
    state.write_u16(static_cast<u16>(value));
  } else if constexpr (sizeof(T) == 4 && requires { state.write_u32(u32{}); }) {
    state.write_u32(static_cast<u32>(value));
  } else if constexpr (sizeof(T) == 8 && requires { state.write_u64(u64{}); }) {
    state.write_u64(static_cast<u64>(value));
  } else {
    u8 bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    state.write(Slice<const u8>(bytes, sizeof(T)));
  }
}

// A length or a count: the eight bytes of a machine word.
template <Hasher H>
VORN_INLINE void write_usize(H& state, usize value) noexcept(NothrowHasher<H>) {
  write_integer(state, value);
}

}  // namespace vesh::hash
