// The errors of integer parsing and of conversions between integer widths.
//
//   vesh::num::from_str_radix<vesh::u8>("256", 10).unwrap_err().kind();   // IntErrorKind::Overflow
//   // Display: "number too large to fit in target type"
//   // Debug:   "ParseIntError { kind: Overflow }"
#pragma once

#include "vesh/config.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str_/core.hpp"
#include "vesh/str_/fmt_decl.hpp"

namespace vesh::num::error {

enum class IntErrorKind : u8 { Empty, InvalidDigit, Overflow, Underflow, Zero };

class VORN_EXPORT ParseIntError {
 public:
  constexpr explicit ParseIntError(IntErrorKind kind) : kind_(kind) {}
  constexpr IntErrorKind kind() const { return kind_; }

  // The message of the kind, padded.
  fmt::Result display(fmt::Formatter& f) const;
  // "ParseIntError { kind: InvalidDigit }".
  fmt::Result debug(fmt::Formatter& f) const;
  constexpr str description() const {
    switch (kind_) {
      case IntErrorKind::Empty:
        return "cannot parse integer from empty string";
      case IntErrorKind::InvalidDigit:
        return "invalid digit found in string";
      case IntErrorKind::Overflow:
        return "number too large to fit in target type";
      case IntErrorKind::Underflow:
        return "number too small to fit in target type";
      case IntErrorKind::Zero:
        break;
    }
    return "number would be zero for non-zero type";
  }
  friend constexpr bool operator==(ParseIntError, ParseIntError) = default;

 private:
  IntErrorKind kind_;
};

// A fallible conversion between integer widths failed.
class VORN_EXPORT TryFromIntError {
 public:
  // "out of range integral type conversion attempted", padded.
  fmt::Result display(fmt::Formatter& f) const;
  // "TryFromIntError(())".
  fmt::Result debug(fmt::Formatter& f) const;
  static constexpr str description() { return "out of range integral type conversion attempted"; }
  friend constexpr bool operator==(TryFromIntError, TryFromIntError) { return true; }
};

}  // namespace vesh::num::error

namespace vesh::num {
using error::IntErrorKind;
using error::ParseIntError;
using error::TryFromIntError;
}  // namespace vesh::num

namespace vesh::fmt {
template <class T>
struct Debug;
// The bare name of the kind: "InvalidDigit".
template <>
struct Debug<::vesh::num::IntErrorKind> {
  VORN_EXPORT static Result fmt(::vesh::num::IntErrorKind kind, Formatter& f);
};
}  // namespace vesh::fmt
