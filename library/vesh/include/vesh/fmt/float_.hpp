// Formatting of f32 and f64: Display, Debug, LowerExp and UpperExp.
//
//   format("{}"_f, 0.1)          // "0.1": the shortest digits that read back the same
//   format("{}"_f, 1e21)         // "1000000000000000000000": Display never uses an exponent
//   format("{:?}"_f, 1.0)        // "1.0": Debug keeps a fractional digit
//   format("{:?}"_f, -0.0)       // "-0.0" (Display: "0")
//   format("{:.2}"_f, 0.125)     // "0.12": exact digits, ties to even
//   format("{:.0}"_f, 0.5)       // "1": a tie with no digit before the cut rounds up
//   format("{:e}"_f, 1234.5)     // "1.2345e3"
//   format("{:.2E}"_f, 1234.5)   // "1.23E3"
//   format("{:+08.1}"_f, -1.25)  // "-00001.2"
//
// A precision counts fractional digits (Display, Debug) or digits after the
// first (LowerExp, UpperExp). Width, fill, alignment (right by default) and
// zero padding apply as for integers. NaN prints "NaN" and never a sign;
// infinity "inf". Nothing allocates: digits are made on the stack
// (vesh/num/flt2dec.hpp) and runs of zeros are written, not stored.
#pragma once

#include <type_traits>

#include "vesh/config.hpp"
#include "vesh/fmt/formatter.hpp"
#include "vesh/fmt/traits.hpp"
#include "vesh/primitives.hpp"

namespace vesh::fmt::float_ {

VORN_EXPORT Result display(f32 v, Formatter& f);
VORN_EXPORT Result display(f64 v, Formatter& f);
VORN_EXPORT Result debug(f32 v, Formatter& f);
VORN_EXPORT Result debug(f64 v, Formatter& f);
// `upper` selects 'E' (UpperExp) over 'e' (LowerExp).
VORN_EXPORT Result exp(f32 v, bool upper, Formatter& f);
VORN_EXPORT Result exp(f64 v, bool upper, Formatter& f);

template <class T>
concept Float = std::is_same_v<T, f32> || std::is_same_v<T, f64>;

}  // namespace vesh::fmt::float_

namespace vesh::fmt {

template <float_::Float T>
struct Display<T> {
  static Result fmt(T v, Formatter& f) { return float_::display(v, f); }
};
template <float_::Float T>
struct Debug<T> {
  static Result fmt(T v, Formatter& f) { return float_::debug(v, f); }
};
template <float_::Float T>
struct LowerExp<T> {
  static Result fmt(T v, Formatter& f) { return float_::exp(v, false, f); }
};
template <float_::Float T>
struct UpperExp<T> {
  static Result fmt(T v, Formatter& f) { return float_::exp(v, true, f); }
};

}  // namespace vesh::fmt
