// `NonZero<T>`: an integer known not to be zero (`NonZeroU8` ...
// `NonZeroU128`, `NonZeroUsize`, `NonZeroI8` ... `NonZeroI128`,
// `NonZeroIsize`).
//
//   auto n = vesh::num::NonZeroU32::new_(5);             // Some(5); new_(0) is None
//   n->get();                                            // 5
//   vesh::parse<vesh::num::NonZeroU8>("0");              // Err: "number would be zero for non-zero type"
//
// Display and Debug are those of the integer.
#pragma once

#include "vesh/config.hpp"
#include "vesh/fmt/num/int.hpp"
#include "vesh/num/error.hpp"
#include "vesh/num/from_str_radix.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/result.hpp"
#include "vesh/str_/core.hpp"
#include "vesh/str_/fmt_decl.hpp"

namespace vesh::fmt {
template <class T>
struct Display;
template <class T>
struct Debug;
}  // namespace vesh::fmt

namespace vesh::num {

template <Integer T>
class NonZero {
 public:
  static constexpr Option<NonZero> new_(T value) {
    if (value == 0) return None;
    return NonZero(value);
  }
  constexpr T get() const { return value_; }

  // Radix 10, as the integer; zero fails with kind Zero.
  static Result<NonZero, ParseIntError> from_str(str s) {
    Result<T, ParseIntError> r = from_str_radix<T>(s, 10);
    if (r.is_err()) return Err(r.unwrap_err());
    T v = r.unwrap();
    if (v == 0) return Err(ParseIntError(IntErrorKind::Zero));
    return Ok(NonZero(v));
  }

  fmt::Result display(fmt::Formatter& f) const { return fmt::Display<T>::fmt(value_, f); }
  fmt::Result debug(fmt::Formatter& f) const { return fmt::Debug<T>::fmt(value_, f); }

  friend constexpr bool operator==(NonZero, NonZero) = default;
  friend constexpr auto operator<=>(NonZero, NonZero) = default;

 private:
  constexpr explicit NonZero(T value) : value_(value) {}
  T value_;
};

using NonZeroU8 = NonZero<u8>;
using NonZeroU16 = NonZero<u16>;
using NonZeroU32 = NonZero<u32>;
using NonZeroU64 = NonZero<u64>;
using NonZeroU128 = NonZero<u128>;
using NonZeroUsize = NonZero<usize>;
using NonZeroI8 = NonZero<i8>;
using NonZeroI16 = NonZero<i16>;
using NonZeroI32 = NonZero<i32>;
using NonZeroI64 = NonZero<i64>;
using NonZeroI128 = NonZero<i128>;
using NonZeroIsize = NonZero<isize>;

}  // namespace vesh::num
