// The primitive integer and floating-point types, named as the rest of the
// library names them: u8 ... u128, i8 ... i128, usize, isize, f32, f64.
//
// Characters are char32_t holding a Unicode scalar value; the unit value `()`
// is vesh::Unit.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vesh {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using i8 = std::int8_t;
using i16 = std::int16_t;
using i32 = std::int32_t;
using i64 = std::int64_t;
__extension__ typedef unsigned __int128 u128;
__extension__ typedef __int128 i128;
using usize = std::size_t;
using isize = std::ptrdiff_t;
using f32 = float;
using f64 = double;

static_assert(sizeof(usize) == 8 && sizeof(isize) == 8, "the library targets x86-64");

// The unit value `()`: a value that carries nothing.
struct Unit {
  friend constexpr bool operator==(Unit, Unit) { return true; }
};

// The largest machine word, as `usize::MAX`.
inline constexpr usize USIZE_MAX = ~usize{0};

}  // namespace vesh
