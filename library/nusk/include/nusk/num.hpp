// The number module `nusk::num`: text to numbers and the error values of
// parsing, beside `nusk::parse<T>` for any type that parses.
//
//   nusk::parse<int>("-42");                          // Ok(-42)
//   nusk::str("2.5e-3").parse<nusk::f64>();           // Ok(0.0025)
//   nusk::num::from_str_radix<nusk::u32>("ff", 16);   // Ok(255)
//   nusk::parse<nusk::u8>("256").unwrap_err().kind(); // nusk::num::IntErrorKind::Overflow
//
// The parsers are the freestanding layer's (vesh/str_/from_str.hpp,
// vesh/num/).
#pragma once

#include "vesh/num/dec2flt.hpp"
#include "vesh/num/error.hpp"
#include "vesh/num/from_str_radix.hpp"
#include "vesh/num/nonzero.hpp"
#include "vesh/str_/from_str.hpp"

namespace nusk::num {
using vesh::num::from_str_radix;
using vesh::num::IntErrorKind;
using vesh::num::NonZero;
using vesh::num::NonZeroI128;
using vesh::num::NonZeroI16;
using vesh::num::NonZeroI32;
using vesh::num::NonZeroI64;
using vesh::num::NonZeroI8;
using vesh::num::NonZeroIsize;
using vesh::num::NonZeroU128;
using vesh::num::NonZeroU16;
using vesh::num::NonZeroU32;
using vesh::num::NonZeroU64;
using vesh::num::NonZeroU8;
using vesh::num::NonZeroUsize;
using vesh::num::ParseIntError;
using vesh::num::TryFromIntError;
using vesh::num::dec2flt::FloatErrorKind;
using vesh::num::dec2flt::ParseFloatError;
}  // namespace nusk::num

namespace nusk {
using vesh::parse;
namespace str_ {
using vesh::str_::FromStr;
}  // namespace str_
}  // namespace nusk
