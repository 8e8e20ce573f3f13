// The vector pass of UTF-8 validation (internal to the library).
//
//   usize good = valid_prefix_avx2(p, len);   // p[0..good) is valid UTF-8
//   ... the scalar validator checks p[good..len) ...
//
// The pass classifies whole 64-byte blocks at once and answers how far the
// input is known to be valid, always a character boundary. It stops short at
// the block that holds the first error, or where the input ends inside a
// sequence or inside a block, and leaves the rest to the scalar validator,
// which then reports exactly the position and length that it would have
// reported over the whole input: validation restarts cleanly at any
// character boundary of valid text.
#pragma once

#include "vesh/config.hpp"
#include "vesh/primitives.hpp"

namespace vesh::str_::validations {

// Call only when vesh::arch::simd_level() answers Avx2.
VORN_TARGET_AVX2 usize valid_prefix_avx2(const u8* p, usize len);

}  // namespace vesh::str_::validations
