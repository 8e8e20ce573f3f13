// The primitive type names of programs: nusk::u8 ... u128, i8 ... i128,
// usize, isize, f32, f64, the unit value `Unit` and `USIZE_MAX`.
//
//   nusk::u64 total = 0;
//   nusk::usize n = v.len();
//
// They are the freestanding layer's own names (nusk::u8 is vesh::u8), so
// values pass between the layers unchanged.
#pragma once

#include "vesh/primitives.hpp"

namespace nusk {

using vesh::f32;
using vesh::f64;
using vesh::i128;
using vesh::i16;
using vesh::i32;
using vesh::i64;
using vesh::i8;
using vesh::isize;
using vesh::u128;
using vesh::u16;
using vesh::u32;
using vesh::u64;
using vesh::u8;
using vesh::Unit;
using vesh::usize;
using vesh::USIZE_MAX;

}  // namespace nusk
