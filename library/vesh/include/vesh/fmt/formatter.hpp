// `Formatter`: the options of one placeholder and the sink it writes to.
//
// A formatting function receives a Formatter and ends in one of its padding
// operations or in a plain `write_str`:
//
//   vesh::fmt::Result display(vesh::fmt::Formatter& f) const { return f.pad("text"); }
//
// `pad` applies precision (maximum characters), width, fill and alignment to
// text; `pad_integral` applies sign, prefix, width and zero padding to digits;
// `pad_formatted_parts` writes number text produced as parts.
#pragma once

#include "vesh/config.hpp"
#include "vesh/fmt/arguments.hpp"
#include "vesh/fmt/error.hpp"
#include "vesh/fmt/write.hpp"
#include "vesh/num/flt2dec/formatted.hpp"
#include "vesh/option.hpp"
#include "vesh/primitives.hpp"
#include "vesh/str.hpp"

namespace vesh::fmt {

namespace builders {
class DebugStruct;
class DebugTuple;
class DebugList;
class DebugSet;
class DebugMap;
}  // namespace builders

// The public alignment value.
enum class Alignment : u8 { Left, Right, Center };

class VORN_EXPORT Formatter {
 public:
  // A formatter with the defaults: no flags, fill ' ', alignment
  // unspecified, no width, no precision.
  explicit Formatter(WriteRef buf)
      : flags_(0), fill_(U' '), align_(rt::Alignment::Unknown), width_(), precision_(), buf_(buf) {}

  Result pad(str s) {
    // Most placeholders set neither option: the text goes straight out.
    if (VORN_LIKELY(width_.is_none() && precision_.is_none())) return buf_.write_str(s);
    return pad_with_options(s);
  }
  Result pad_integral(bool is_nonnegative, str prefix, str digits);
  Result pad_formatted_parts(const num::flt2dec::Formatted& formatted);
  Result write_formatted_parts(const num::flt2dec::Formatted& formatted);

  // Straight to the sink, without padding.
  Result write_str(str s) { return buf_.write_str(s); }
  Result write_char(char32_t c) { return buf_.write_char(c); }
  // Runs the driver on this formatter's sink with fresh options.
  Result write_fmt(const Arguments& args) { return vesh::fmt::write(buf_, args); }

  u32 flags() const { return flags_; }
  char32_t fill() const { return fill_; }
  Option<Alignment> align() const {
    switch (align_) {
      case rt::Alignment::Left:
        return Alignment::Left;
      case rt::Alignment::Right:
        return Alignment::Right;
      case rt::Alignment::Center:
        return Alignment::Center;
      case rt::Alignment::Unknown:
        break;
    }
    return None;
  }
  Option<usize> width() const { return width_; }
  Option<usize> precision() const { return precision_; }
  bool sign_plus() const { return (flags_ & SIGN_PLUS) != 0; }
  bool sign_minus() const { return (flags_ & SIGN_MINUS) != 0; }
  bool alternate() const { return (flags_ & ALTERNATE) != 0; }
  bool sign_aware_zero_pad() const { return (flags_ & SIGN_AWARE_ZERO_PAD) != 0; }
  bool debug_lower_hex() const { return (flags_ & DEBUG_LOWER_HEX) != 0; }
  bool debug_upper_hex() const { return (flags_ & DEBUG_UPPER_HEX) != 0; }

  // Option changes for formatting functions that adjust an option for a
  // nested write; they restore what they change.
  void set_flags(u32 flags) { flags_ = flags; }
  void set_fill(char32_t fill) { fill_ = fill; }
  void set_raw_align(rt::Alignment align) { align_ = align; }
  rt::Alignment raw_align() const { return align_; }
  void set_width(Option<usize> width) { width_ = width; }
  void set_precision(Option<usize> precision) { precision_ = precision; }

  // The sink this formatter writes to.
  WriteRef buf() const { return buf_; }
  // A formatter with the same options that writes to `buf`.
  Formatter wrap_buf(WriteRef buf) const {
    Formatter f(buf);
    f.flags_ = flags_;
    f.fill_ = fill_;
    f.align_ = align_;
    f.width_ = width_;
    f.precision_ = precision_;
    return f;
  }

  // The structured Debug builders (vesh/fmt/builders.hpp).
  builders::DebugStruct debug_struct(str name);
  builders::DebugTuple debug_tuple(str name);
  builders::DebugList debug_list();
  builders::DebugSet debug_set();
  builders::DebugMap debug_map();

 private:
  friend Result write(WriteRef output, const Arguments& args);

  // Where padding goes: the fill count to write after the text.
  struct PostPadding {
    char32_t fill;
    usize padding;
    Result write(Formatter& f) const;
  };
  Result padding(usize padding, rt::Alignment default_align, PostPadding& post);
  Result pad_with_options(str s);

  u32 flags_;
  char32_t fill_;
  rt::Alignment align_;
  Option<usize> width_;
  Option<usize> precision_;
  WriteRef buf_;
};

}  // namespace vesh::fmt

// The traits, their implementations and the builders, so that a formatting
// function can call `f.debug_struct(...)` with this header alone.
#include "vesh/fmt/traits.hpp"
