// The pre-compiled formatting request: `Arguments`, `ArgumentV1`, `ArgSpec`
// and `SpecCount`.
//
// A request holds the literal text of a format string cut into pieces, one
// `ArgumentV1` per argument (its address and its formatting function) and,
// only when a placeholder asks for more than the defaults, one `ArgSpec` per
// placeholder. It borrows everything and owns nothing. Requests are made by
// the compile-time front end (vesh/fmt/format_string.hpp), not by hand:
//
//   vesh::fmt::write(sink, "{} + {:>4}"_f, 1, 2);
#pragma once

#include "vesh/config.hpp"
#include "vesh/fmt/error.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/slice.hpp"
#include "vesh/str.hpp"

namespace vesh::fmt {

class Formatter;
class WriteRef;

using FormatFunction = Result (*)(const void* value, Formatter& f);

// The distinguished function of a count argument: the driver recognises a
// count only by this address and never calls it for output.
VORN_EXPORT Result USIZE_MARKER(const void* value, Formatter& f);

struct ArgumentV1 {
  const void* value;
  FormatFunction formatter;

  static constexpr ArgumentV1 new_(const void* value, FormatFunction formatter) { return {value, formatter}; }
  // A count argument (width or precision taken from an argument).
  static constexpr ArgumentV1 from_usize(const usize* count) { return {count, &USIZE_MARKER}; }
  // The count this argument carries, if it is a count argument.
  Option<usize> as_usize() const {
    if (formatter == &USIZE_MARKER) return *static_cast<const usize*>(value);
    return None;
  }
};

namespace rt {

// The alignment of a placeholder; Unknown when it names none.
enum class Alignment : u8 { Left = 0, Right = 1, Center = 2, Unknown = 3 };

}  // namespace rt

// A width or precision: a literal count, a count taken from the argument at
// an index, or none.
struct SpecCount {
  enum class Tag : u8 { Is = 0, Param = 1, Implied = 2 };
  Tag tag;
  usize value;

  static constexpr SpecCount is(usize n) { return {Tag::Is, n}; }
  static constexpr SpecCount param(usize index) { return {Tag::Param, index}; }
  static constexpr SpecCount implied() { return {Tag::Implied, 0}; }
};

// The flag bits of a placeholder and of a formatter.
enum FlagV1 : u32 {
  SIGN_PLUS = 1u << 0,
  SIGN_MINUS = 1u << 1,
  ALTERNATE = 1u << 2,
  SIGN_AWARE_ZERO_PAD = 1u << 3,
  DEBUG_LOWER_HEX = 1u << 4,
  DEBUG_UPPER_HEX = 1u << 5,
};

// One placeholder.
struct ArgSpec {
  usize position;
  char32_t fill;
  rt::Alignment align;
  u32 flags;
  SpecCount precision;
  SpecCount width;
};

class Arguments {
 public:
  // The form without placement records: placeholder i formats args[i] with
  // default options.
  constexpr Arguments(Slice<const str> pieces, Slice<const ArgumentV1> args)
      : pieces_(pieces), specs_(), has_specs_(false), args_(args) {}
  constexpr Arguments(Slice<const str> pieces, Slice<const ArgSpec> specs, Slice<const ArgumentV1> args)
      : pieces_(pieces), specs_(specs), has_specs_(true), args_(args) {}
  // Text without placeholders.
  static constexpr Arguments new_const(Slice<const str> pieces) { return Arguments(pieces, {}); }

  constexpr Slice<const str> pieces() const { return pieces_; }
  constexpr Option<Slice<const ArgSpec>> specs() const {
    if (has_specs_) return specs_;
    return None;
  }
  constexpr Slice<const ArgumentV1> args() const { return args_; }

  // The text itself, when the request has one piece and no argument.
  constexpr Option<str> as_str() const {
    if (args_.is_empty()) {
      if (pieces_.is_empty()) return str();
      if (pieces_.len() == 1) return pieces_.as_ptr()[0];
    }
    return None;
  }

  // Estimates the length of the formatted text for a first allocation.
  VORN_EXPORT usize estimated_capacity() const;
  // The rule behind it, for `total` bytes of literal text and `arg_count`
  // arguments; `first_piece_empty()` is asked only when there are arguments.
  template <class FirstPieceEmpty>
  static constexpr usize estimate_capacity(usize total, usize arg_count, FirstPieceEmpty first_piece_empty) {
    if (arg_count == 0) return total;
    // A leading argument with little text around it may well stay short.
    if (first_piece_empty() && total < 16) return 0;
    usize doubled;
    if (__builtin_mul_overflow(total, usize{2}, &doubled)) return 0;
    return doubled;
  }

 private:
  friend Result write(WriteRef output, const Arguments& args);

  Slice<const str> pieces_;
  Slice<const ArgSpec> specs_;
  bool has_specs_;
  Slice<const ArgumentV1> args_;
};

}  // namespace vesh::fmt
