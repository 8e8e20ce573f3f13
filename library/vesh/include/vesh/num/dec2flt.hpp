// Float parsing: text to f32 and f64, correctly rounded (to nearest, ties
// to even) for every input, and the error of a text that is no float.
//
//   vesh::num::dec2flt::from_str<vesh::f64>("2.5e-3");        // Ok(0.0025)
//   vesh::num::dec2flt::from_str<vesh::f32>("-inf");          // Ok(-infinity)
//   vesh::num::dec2flt::from_str<vesh::f64>("");              // Err: "cannot parse float from empty string"
//   vesh::num::dec2flt::from_str<vesh::f64>("1e");            // Err: "invalid float literal"
//   vesh::parse<vesh::f64>("0.1");                            // the same, through vesh/str_/from_str.hpp
//
// Accepted: an optional sign, then decimal text (vesh/num/dec2flt/parse.hpp)
// or "inf", "infinity" or "nan" in any letter case. No whitespace, no
// hexadecimal, no digit separators. Any length is accepted and costs time
// linear in it; nothing allocates.
#pragma once

#include <utility>

#include "vesh/config.hpp"
#include "vesh/num/dec2flt/parse.hpp"
#include "vesh/primitives.hpp"
#include "vesh/result.hpp"
#include "vesh/str_/core.hpp"
#include "vesh/str_/fmt_decl.hpp"

namespace vesh::num::dec2flt {

enum class FloatErrorKind : u8 { Empty, Invalid };

class VORN_EXPORT ParseFloatError {
 public:
  constexpr explicit ParseFloatError(FloatErrorKind kind) : kind_(kind) {}
  constexpr FloatErrorKind kind() const { return kind_; }

  // "cannot parse float from empty string" or "invalid float literal", padded.
  fmt::Result display(fmt::Formatter& f) const;
  // "ParseFloatError { kind: Invalid }".
  fmt::Result debug(fmt::Formatter& f) const;
  constexpr str description() const {
    return kind_ == FloatErrorKind::Empty ? "cannot parse float from empty string" : "invalid float literal";
  }
  friend constexpr bool operator==(ParseFloatError, ParseFloatError) = default;

 private:
  FloatErrorKind kind_;
};

constexpr ParseFloatError pfe_empty() { return ParseFloatError(FloatErrorKind::Empty); }
constexpr ParseFloatError pfe_invalid() { return ParseFloatError(FloatErrorKind::Invalid); }

// The sign and the text after it; the text must not be empty.
inline std::pair<parse::Sign, str> extract_sign(str s) {
  if (s.data()[0] == '+') return {parse::Sign::Positive, str(s.data() + 1, s.len() - 1)};
  if (s.data()[0] == '-') return {parse::Sign::Negative, str(s.data() + 1, s.len() - 1)};
  return {parse::Sign::Positive, s};
}

// An upper bound on the decimal digits of the big integers an exact
// conversion of `decimal` with decimal exponent `e` builds.
constexpr u64 bound_intermediate_digits(const parse::Decimal& decimal, i64 e) {
  u64 f_len = static_cast<u64>(decimal.integral.len()) + static_cast<u64>(decimal.fractional.len());
  if (e >= 0) return f_len + static_cast<u64>(e);
  return f_len + static_cast<u64>(-e) + 17;
}

VORN_EXPORT Result<f32, ParseFloatError> from_str_f32(str s);
VORN_EXPORT Result<f64, ParseFloatError> from_str_f64(str s);

template <class T>
Result<T, ParseFloatError> from_str(str s) {
  if constexpr (sizeof(T) == 4)
    return from_str_f32(s);
  else
    return from_str_f64(s);
}

}  // namespace vesh::num::dec2flt

namespace vesh::fmt {
template <class T>
struct Debug;
// The bare name: "Empty" or "Invalid".
template <>
struct Debug<::vesh::num::dec2flt::FloatErrorKind> {
  VORN_EXPORT static Result fmt(::vesh::num::dec2flt::FloatErrorKind kind, Formatter& f);
};
}  // namespace vesh::fmt
